// Jet date-time values: days since 1899-12-30, the fraction the time of day.
#include <cmath>

#include "oldjournal/JetWriter.h"

namespace oldjournal {

double JetDateTime(int year, int month, int day, int hour, int minute, int second)
{
    // Days from the civil calendar (proleptic Gregorian), then shifted to 1899-12-30.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = long(era) * 146097 + doe - 719468;  // since 1970-01-01
    const long sinceBase = days + 25569;
    const double fraction = (hour * 3600 + minute * 60 + second) / 86400.0;
    // Before the base day the fraction still counts forward in Jet's encoding.
    return sinceBase >= 0 ? double(sinceBase) + fraction : double(sinceBase) - fraction;
}

TJetCivil JetCivil(double value)
{
    // Before the base day the whole days count back while the time of day still counts forward.
    double days = std::trunc(value);
    long seconds = std::lround(std::fabs(value - days) * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        days += 1;  // the next day, whichever side of the base day
    }
    const long z = long(days) - 25569 + 719468;  // days since 0000-03-01
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    TJetCivil c;
    c.Day = int(doy - (153 * mp + 2) / 5 + 1);
    c.Month = int(mp < 10 ? mp + 3 : mp - 9);
    c.Year = int(yoe + era * 400 + (c.Month <= 2 ? 1 : 0));
    c.Hour = int(seconds / 3600);
    c.Minute = int(seconds / 60 % 60);
    c.Second = int(seconds % 60);
    return c;
}

bool JetDateInRange(double value)
{
    // 100-01-01 .. 9999-12-31, the range Access accepts.
    return std::isfinite(value) && value >= -657434.0 && value < 2958466.0;
}

}  // namespace oldjournal
