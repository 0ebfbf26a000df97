/*
 * Turns a calendar date and time into one number and back, and prints such numbers as text. The
 * whole part counts days from 30.12.1899 and the fraction is the time of day. Encoding and
 * decoding both pass through a day count from 1970 shifted by kEpochShift, so the two civil-date
 * helpers must stay exact inverses. The text functions decode first and so share its rounding to
 * whole seconds.
 */
#include "app/DateTime.h"

#include <cmath>
#include <cstdio>

namespace app {

namespace {

// Days from 0000-03-01 style civil date to 1970-01-01 (Howard Hinnant's algorithm).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    // January and February count as the end of the previous year, which puts the leap day last.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = (long long)yoe + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months run from March as 0: day 306 gives mp 10, which becomes January of the next year.
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(yy + (m <= 2));
}

constexpr long long kEpochShift = 25569;  // 30.12.1899 → 01.01.1970

}  // namespace

TDateTime EncodeDateTime(const platform::TCivilTime& t) {
    const long long days = DaysFromCivil(t.Year, unsigned(t.Month), unsigned(t.Day)) + kEpochShift;
    return double(days) + (t.Hour * 3600 + t.Minute * 60 + t.Second) / 86400.0;
}

platform::TCivilTime DecodeDateTime(TDateTime value) {
    // Round to the nearest second first so 0.99999999 of a day is not 23:59:59.
    const long long seconds = llround(value * 86400.0);
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    // Division truncates toward zero, so negative values need a floor: -0.75 gives rest -64800,
    // which becomes 21600 on day -1, that is 06:00 on 29.12.1899.
    if (rest < 0) {
        rest += 86400;
        days -= 1;
    }
    platform::TCivilTime t;
    CivilFromDays(days - kEpochShift, t.Year, t.Month, t.Day);
    t.Hour = int(rest / 3600);
    t.Minute = int(rest / 60 % 60);
    t.Second = int(rest % 60);
    return t;
}

TDateTime Now() { return EncodeDateTime(platform::LocalNow()); }

std::string DateText(TDateTime value) {
    const auto t = DecodeDateTime(value);
    char buf[32];
    std::snprintf(buf, sizeof(buf), "%02d.%02d.%04d", t.Day, t.Month, t.Year);
    return buf;
}

std::string DateTimeText(TDateTime value) {
    const auto t = DecodeDateTime(value);
    char buf[48];
    std::snprintf(buf, sizeof(buf), "%02d.%02d.%04d %02d:%02d:%02d", t.Day, t.Month, t.Year, t.Hour, t.Minute, t.Second);
    return buf;
}

}  // namespace app
