/*
 * Converts dates and times between text and numbers, for the day-first form shown to people and
 * the year-first form that is stored. The parsers trim blanks, then walk the text with one
 * position that Digits and Expect move forward, and give nothing at the first mismatch, leftover
 * character or impossible value. The writers do no checking of their own. Differences in time are
 * worked out from whole day numbers plus the seconds of the day.
 */
#include "journal/DateTexts.h"

#include "app/DateTime.h"
#include "platform/Clock.h"

#include <cstdio>

namespace journal {

namespace {

bool ValidDate(const TDate& d) {
    return d.Year >= 1 && d.Year <= 9999 && platform::IsValidCivil({d.Year, d.Month, d.Day, 0, 0, 0, 0});
}

// Reads 1..maxDigits digits at `pos`; none when there is no digit.
std::optional<int> Digits(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits) {
    // Reading stops at maxDigits, so a longer number leaves its tail for the caller's next check:
    // "123" read with a maximum of 2 gives 12, and the "3" then fails the expected separator. The
    // callers here ask for at most nine digits, which an int holds.
    size_t count = 0;
    int value = 0;
    while (pos < text.size() && count < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        value = value * 10 + (text[pos] - '0');
        ++pos;
        ++count;
    }
    if (count < minDigits)
        return std::nullopt;
    return value;
}

// The position moves past the character only on a match.
bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Seconds are optional and single digits are accepted, so "7:5" gives 07:05:00. The time must run
// to the end of the text.
std::optional<TTimeOfDay> ParseTimeAt(std::string_view text, size_t pos) {
    auto h = Digits(text, pos, 1, 2);
    if (!h || !Expect(text, pos, ':'))
        return std::nullopt;
    auto m = Digits(text, pos, 1, 2);
    if (!m)
        return std::nullopt;
    int s = 0;
    if (pos < text.size() && text[pos] == ':') {
        ++pos;
        auto sec = Digits(text, pos, 1, 2);
        if (!sec)
            return std::nullopt;
        s = *sec;
        if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
            ++pos;
            // The fraction is stepped over and dropped, up to nine digits. The minimum of 0 lets a
            // bare separator pass.
            Digits(text, pos, 0, 9);
        }
    }
    if (pos != text.size() || *h > 23 || *m > 59 || s > 59)
        return std::nullopt;
    return TTimeOfDay{*h, *m, s};
}

}  // namespace

std::optional<TDate> ParseShownDate(std::string_view text) {
    text = Trimmed(text);
    size_t pos = 0;
    auto d = Digits(text, pos, 1, 2);
    if (!d || !Expect(text, pos, '.'))
        return std::nullopt;
    auto m = Digits(text, pos, 1, 2);
    if (!m || !Expect(text, pos, '.'))
        return std::nullopt;
    // The year needs exactly four digits, so "05.03.24" is refused.
    auto y = Digits(text, pos, 4, 4);
    if (!y || pos != text.size())
        return std::nullopt;
    TDate date{*y, *m, *d};
    if (!ValidDate(date))
        return std::nullopt;
    return date;
}

std::optional<TDate> ParseStoredDate(std::string_view text) {
    text = Trimmed(text);
    size_t pos = 0;
    auto y = Digits(text, pos, 4, 4);
    if (!y || !Expect(text, pos, '-'))
        return std::nullopt;
    auto m = Digits(text, pos, 2, 2);
    if (!m || !Expect(text, pos, '-'))
        return std::nullopt;
    auto d = Digits(text, pos, 2, 2);
    // A time may follow the date after a blank or 'T'. It is not examined here, which lets a full
    // date and time serve as a date.
    if (!d || (pos != text.size() && text[pos] != ' ' && text[pos] != 'T'))
        return std::nullopt;
    TDate date{*y, *m, *d};
    if (!ValidDate(date))
        return std::nullopt;
    return date;
}

std::optional<TTimeOfDay> ParseTime(std::string_view text) {
    return ParseTimeAt(Trimmed(text), 0);
}

std::optional<TTimeOfDay> ParseDateTimeTime(std::string_view text) {
    text = Trimmed(text);
    // The date must fill the first ten characters, with the separator at index 10. The length
    // check comes before text[10] is read and leaves at least one character for the time.
    if (!ParseStoredDate(text.substr(0, 10)) || text.size() < 12 || (text[10] != ' ' && text[10] != 'T'))
        return std::nullopt;
    return ParseTimeAt(text, 11);
}

std::string StoredDate(const TDate& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", date.Year, date.Month, date.Day);
    return buf;
}

std::string ShownDate(const TDate& date) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.Day, date.Month, date.Year);
    return buf;
}

std::string ShownTime(const TTimeOfDay& time) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", time.Hour, time.Minute);
    return buf;
}

// Local time with milliseconds, in a form ParseStoredDate and ParseDateTimeTime can both read
// back.
std::string NowDateTimeText() {
    const platform::TCivilTime t = platform::LocalNow();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year, t.Month, t.Day,
                  t.Hour, t.Minute, t.Second, t.Millisecond);
    return buf;
}

// The date is encoded at midnight, and the cast keeps the whole days.
int64_t DayNumber(const TDate& date) {
    return int64_t(app::EncodeDateTime({date.Year, date.Month, date.Day, 0, 0, 0, 0}));
}

// Negative when the second moment is the earlier one. From 23:50 to 00:10 on the next day: 86400 +
// 600 - 85800 = 1200 seconds, so 20 minutes.
double MinutesBetween(const TDate& d1, const TTimeOfDay& t1, const TDate& d2, const TTimeOfDay& t2) {
    auto seconds = [](const TDate& d, const TTimeOfDay& t) {
        return double(DayNumber(d)) * 86400.0 + t.Hour * 3600.0 + t.Minute * 60.0 + t.Second;
    };
    return (seconds(d2, t2) - seconds(d1, t1)) / 60.0;
}

}  // namespace journal
