#include "cert/Pressing.h"

#include "app/Vocabulary.h"

#include <algorithm>
#include <cmath>

namespace cert {

namespace {

constexpr double DefaultKPressCoefficient = 0.4;

}  // namespace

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

double KPressCoefficient(std::string_view entry) {
    const size_t slash = entry.find('/');
    if (slash == std::string_view::npos)
        return DefaultKPressCoefficient;
    return app::ParseFloat(app::Trim(entry.substr(slash + 1)), DefaultKPressCoefficient);
}

std::optional<std::string> WantManualOs(std::string_view bulk, const std::optional<std::string>& kpressEntry) {
    if (!kpressEntry)
        return std::nullopt;
    const long long weight = IntegerValue(bulk);
    // A weight of 0 clears the value too: a number left from an earlier
    // weight would go into the certificate.
    if (weight <= 0)
        return std::string();
    return std::to_string(DropFraction(double(weight) * KPressCoefficient(*kpressEntry) / 100.0));
}

std::string ForMultip(std::string_view bulk, const std::optional<std::string>& multip) {
    const long long weight = IntegerValue(bulk);
    if (!multip || weight <= 0)
        return {};
    return std::to_string(DropFraction(app::ParseFloat(*multip, 0) * double(weight)));
}

bool BulkOk(std::string_view bulk) { return app::Trim(bulk).empty() || IntegerValue(bulk) > 0; }

bool ManualOsOk(std::string_view manualOs, std::string_view wantManualOs) {
    return IntegerValue(manualOs) >= IntegerValue(wantManualOs);
}

}  // namespace cert
