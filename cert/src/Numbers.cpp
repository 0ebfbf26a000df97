/*
 * Converts parsed values for the calculations: 64-bit integers are limited to the int range, and
 * pressure texts become atmospheres.
 */
#include "Numbers.h"

#include "app/Vocabulary.h"
#include "journal/VU45Proxy.h"

#include <climits>

namespace cert {

int ClampToInt(int64_t value) {
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return int(value);
}

double PressureFromText(std::string_view text, int unit) {
    // The fallback of -1 makes unreadable text look negative, so one sign test covers both cases.
    const double shown = app::ParseFloat(app::Trim(text), -1);
    return shown < 0 ? -1 : app::FromDisplayUnit(unit, shown);
}

double RecordPressure(const journal::TVU45Proxy& record, const std::string& field) {
    return PressureFromText(record.FieldText(field), record.Unit());
}

}  // namespace cert
