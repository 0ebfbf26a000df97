#include "journal/DateTexts.h"

#include "platform/Clock.h"

#include <cstdio>

namespace journal {

namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool ValidDate(const TDate& d) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (d.Year < 1 || d.Year > 9999 || d.Month < 1 || d.Month > 12 || d.Day < 1)
        return false;
    const int limit = days[d.Month - 1] + (d.Month == 2 && IsLeap(d.Year) ? 1 : 0);
    return d.Day <= limit;
}

// Reads 1..maxDigits digits at `pos`; none when there is no digit.
std::optional<int> Digits(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits) {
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

std::string NowDateTimeText() {
    const platform::TCivilTime t = platform::LocalNow();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.Year, t.Month, t.Day,
                  t.Hour, t.Minute, t.Second, t.Millisecond);
    return buf;
}

int64_t DayNumber(const TDate& date) {
    // Howard Hinnant's days_from_civil.
    const int y = date.Year - (date.Month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned mp = unsigned(date.Month + (date.Month > 2 ? -3 : 9));
    const unsigned doy = (153 * mp + 2) / 5 + unsigned(date.Day) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return int64_t(era) * 146097 + int64_t(doe) - 719468;
}

double MinutesBetween(const TDate& d1, const TTimeOfDay& t1, const TDate& d2, const TTimeOfDay& t2) {
    auto seconds = [](const TDate& d, const TTimeOfDay& t) {
        return double(DayNumber(d)) * 86400.0 + t.Hour * 3600.0 + t.Minute * 60.0 + t.Second;
    };
    return (seconds(d2, t2) - seconds(d1, t1)) / 60.0;
}

}  // namespace journal
