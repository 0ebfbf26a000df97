/*
 * Turns readings and clock values into status texts and limits how often a fault is reported. The
 * two small classes keep state between calls, one counting lost readings in a row and the other
 * remembering the last error shown. The text functions depend on their arguments, and blink swaps
 * the colon for a space.
 */
#include "deskcore/StatusRules.h"

#include <cmath>
#include <cstdio>

#include "app/Vocabulary.h"

namespace desk {

bool TNoLinkCounter::Take(double reading) {
    // Rounding makes a reading that is only slightly off NoValue count as lost. One real reading
    // restarts the count, and true comes on the Limit-th loss in a row.
    if (std::lround(reading) != long(app::NoValue)) {
        count_ = 0;
        return false;
    }
    if (++count_ < Limit)
        return false;
    count_ = 0;
    return true;
}

std::string FeedLineText(const std::string& pageCaption, double reading, bool lost, int unit) {
    std::string text = "  " + pageCaption + ", Давление НМ: ";
    if (lost)
        return text + "отсутствует связь с установкой!";
    const double value = reading < 0 ? 0.0 : reading;
    // Zero stays visible here: an empty feed line is worth seeing.
    const int decimals = unit == 1 ? 3 : 2;
    return text + app::FormatFixed(app::ToDisplayUnit(unit, value), decimals) + " " + app::UnitName(unit);
}

bool TStandErrorGate::Show(int64_t nowMs) {
    // A refused call leaves last_ alone, so the interval runs from the last error shown. A
    // negative last_ lets the first one through.
    if (last_ >= 0 && nowMs - last_ < IntervalMs)
        return false;
    last_ = nowMs;
    return true;
}

namespace {
std::string TwoDigits(int64_t n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(n));
    return buf;
}
}  // namespace

std::string TestTimeText(int64_t beginTick, int64_t nowTick, bool blink) {
    if (beginTick < 0)
        return {};
    // A tick 125000 ms after the start gives "02:05". A clock behind the start counts as zero, and
    // minutes run past 59 without turning into hours.
    const int64_t seconds = nowTick > beginTick ? (nowTick - beginTick) / 1000 : 0;
    return TwoDigits(seconds / 60) + (blink ? " " : ":") + TwoDigits(seconds % 60);
}

std::string ClockText(int hour, int minute, bool blink) {
    return TwoDigits(hour) + (blink ? " " : ":") + TwoDigits(minute);
}

std::string WeekdayDateText(int weekday, int day, int month, int year) {
    static const char* const names[] = {"Воскресенье", "Понедельник", "Вторник", "Среда",
                                        "Четверг",     "Пятница",     "Суббота"};
    // Weekday 0 is Sunday; an index outside 0 to 6 leaves the name empty but keeps the date.
    const char* name = weekday >= 0 && weekday < 7 ? names[weekday] : "";
    return std::string(name) + " " + TwoDigits(day) + "." + TwoDigits(month) + "." + std::to_string(year);
}

}  // namespace desk
