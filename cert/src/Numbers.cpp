#include "Numbers.h"

#include "app/Vocabulary.h"
#include "cert/Pressing.h"
#include "journal/VU45Proxy.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace cert {

int ClampToInt(int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

double RecordPressure(const journal::TVU45Proxy& record, const std::string& field) {
    const double shown = record.FieldNumber(field);
    if (shown < 0)
        return -1;
    return app::FromDisplayUnit(record.Unit(), shown);
}

long long DropFraction(double x) {
    if (!std::isfinite(x))
        return 0;
    // Products of decimal fractions land a hair off whole numbers
    // (0,29 x 100 = 28.999999999999996): a whole number that close counts.
    constexpr double Slack = 1e-9;
    constexpr double Limit = 1e15;
    if (x >= Limit)
        return (long long)Limit;
    if (x <= -Limit)
        return -(long long)Limit;
    const double nearest = std::round(x);
    if (std::fabs(x - nearest) < Slack * std::max(1.0, std::fabs(x)))
        return (long long)nearest;
    return (long long)std::trunc(x);
}

long long IntegerValue(std::string_view text) {
    const auto value = app::TryParseInt(text);
    return value ? *value : 0;
}

}  // namespace cert
