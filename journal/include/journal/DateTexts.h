#pragma once
// Dates and times as the journal stores and shows them: stored "YYYY-MM-DD"
// and "YYYY-MM-DD HH:MM:SS.fff" (compared as text, so always zero-padded),
// shown "DD.MM.YYYY" and "HH:NN" as on a Russian workstation.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace journal {

struct TDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

struct TDateRange {
    TDate First;
    TDate Last;
};

struct TTimeOfDay {
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
};

// "D.M.YYYY" (one or two digits for day and month); none when it is not a
// real calendar date.
std::optional<TDate> ParseShownDate(std::string_view text);
// "YYYY-MM-DD", optionally followed by a time; none otherwise.
std::optional<TDate> ParseStoredDate(std::string_view text);
// "H:M" or "H:M:S" with an optional fraction; none otherwise.
std::optional<TTimeOfDay> ParseTime(std::string_view text);
// The time part of a stored date-time ("YYYY-MM-DD HH:MM:SS.ff"); the
// fraction, whatever its digits, is ignored.
std::optional<TTimeOfDay> ParseDateTimeTime(std::string_view text);

std::string StoredDate(const TDate& date);
std::string ShownDate(const TDate& date);
std::string ShownTime(const TTimeOfDay& time);  // "HH:NN"

// Now as a stored date-time.
std::string NowDateTimeText();

// Day count (proleptic Gregorian, days since 30.12.1899): for comparing and
// subtracting dates.
int64_t DayNumber(const TDate& date);

// Minutes from one date-time to another.
double MinutesBetween(const TDate& d1, const TTimeOfDay& t1, const TDate& d2, const TTimeOfDay& t2);

}  // namespace journal
