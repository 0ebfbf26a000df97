/*
 * Reads and writes numbers as text where the decimal separator may be a point or a comma, and
 * converts pressures between units. Parsing trims, turns a comma into a point and hands over to
 * ReadDecimal, the strict reader behind both float parsers. Formatting goes the other way and puts
 * a comma in the result. Nothing here depends on the locale for reading numbers, and bad text
 * gives a default or an empty optional, not an exception. The text helpers Trim, LowerLatin and
 * Split serve the other sources too.
 */
#include "app/Vocabulary.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A decimal number with '.' as the separator: sign, digits, optional
// fraction, optional exponent; nothing else (no "inf", no hex).
std::optional<double> ReadDecimal(std::string_view s) {
    if (s.empty())
        return std::nullopt;
    bool negative = false;
    // The sign is taken by hand because from_chars does not accept a leading plus.
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Without this, "+-5" would pass, since from_chars takes a minus itself.
    if (s.empty() || s.front() == '+' || s.front() == '-')
        return std::nullopt;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The whole text must be used up: "1.5e" stops before the 'e' and is refused, as is a value
    // out of range.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

}  // namespace

// The value -10 stands for no value; the tolerance forgives rounding on the way.
bool IsNoValue(double x) { return std::fabs(x + 10.0) < 1e-10; }

std::string Trim(std::string_view text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return std::string(text.substr(b, e - b));
}

// Changes A to Z only; Cyrillic letters keep their case, which matters to callers that compare
// such names.
std::string LowerLatin(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return out;
}

// Gives one item more than there are delimiters, empty ones included: "a;;b" gives three items,
// and empty text gives one empty item.
std::vector<std::string> Split(std::string_view text, char delimiter) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t pos = text.find(delimiter, start);
        if (pos == std::string_view::npos) {
            out.emplace_back(text.substr(start));
            return out;
        }
        out.emplace_back(text.substr(start, pos - start));
        start = pos + 1;
    }
}

// A comma or a point is accepted, but not both: "3,14" gives 3.14, while "1.234,5" gives def. Two
// commas fail too, as "1.2.3" is no number.
double ParseFloat(std::string_view text, double def) {
    const std::string t = Trim(text);
    if (t.find(',') == std::string::npos) {
        if (auto v = ReadDecimal(t))
            return *v;
        return def;
    }
    if (t.find('.') != std::string::npos)
        return def;  // both separators: neither reading works
    std::string comma = t;
    for (char& c : comma)
        if (c == ',')
            c = '.';
    if (auto v = ReadDecimal(comma))
        return *v;
    return def;
}

std::optional<double> TryParseFloat(std::string_view text) {
    std::string t = Trim(text);
    for (char& c : t)
        if (c == ',')
            c = '.';
    return ReadDecimal(t);
}

std::optional<long long> TryParseInt(std::string_view text) {
    const std::string t = Trim(text);
    std::string_view s = t;
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    if (s.empty())
        return std::nullopt;
    long long value = 0;
    // from_chars reports overflow as an error, so a number too large for long long gives nullopt
    // and is not cut down.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return value;
}

// Keeps the items as text with their own digits and drops those that are not positive numbers:
// "4.5;abc 0 5,50" gives "4,5" and "5,50".
std::vector<std::string> ParseFloatList(std::string_view text) {
    std::vector<std::string> out;
    // Settings lists split at ';' and at blanks, as the site's own tools write them.
    std::string item;
    auto flush = [&] {
        if (!item.empty() && ParseFloat(item, -1) > 0) {
            for (char& c : item)
                if (c == '.')
                    c = ',';
            out.push_back(item);
        }
        item.clear();
    };
    for (char c : text) {
        if (c == ';' || IsBlank(c))
            flush();
        else
            item += c;
    }
    // The last item has no separator after it, so it must be flushed here.
    flush();
    return out;
}

std::string FormatFixed(double x, int decimals) {
    if (!std::isfinite(x))
        return "0";
    // Halves round away from zero (0,125 -> 0,13), as the site's other tools print.
    const double scale = std::pow(10.0, decimals);
    // 0.125 * 100 is 12.5, which rounds to 13. From 1e15 on the step is skipped, as a double has
    // hardly any fraction left there to round.
    if (std::fabs(x) * scale < 1e15)
        x = std::round(x * scale) / scale;
    // Room for the 309 digits of the largest double with sign, point and up to 38 decimals.
    char buf[350];
    std::snprintf(buf, sizeof(buf), "%.*f", decimals, x);
    std::string out(buf);
    for (char& c : out)
        if (c == '.')
            c = ',';
    if (out.find_first_not_of("-0,") == std::string::npos && out.front() == '-')
        out.erase(0, 1);  // no "-0,00"
    return out;
}

// Plain to_chars gives the shortest text that reads back as the same double, so 0.1 prints as
// "0,1".
std::string FormatFloat(double x) {
    if (!std::isfinite(x))
        return "0";
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), x);
    std::string out(buf, ec == std::errc() ? end : buf);
    for (char& c : out)
        if (c == '.')
            c = ',';
    return out;
}

std::string UnitName(int index) {
    static const char* const names[] = {"Атм", "МПа", "Бар"};
    if (index < 0 || index > 2)
        return {};
    return names[index];
}

int ParseUnit(std::string_view text) {
    const std::string t = LowerLatin(Trim(text));
    // An empty word would be found in every name and give 0; skipping it lets empty text reach the
    // final default, 1.
    if (!t.empty())
        for (int i = 0; i <= 2; ++i)
            if (LowerLatin(UnitName(i)).find(t) != std::string::npos)
                return i;
    if (auto n = TryParseInt(t); n && *n >= 0 && *n <= 2)
        return int(*n);
    return 1;
}

// Only index 1 is scaled: 5.0 inside shows as 0.5. The other two units show the number unchanged.
double ToDisplayUnit(int index, double x) { return index == 1 ? x * 0.1 : x; }
double FromDisplayUnit(int index, double x) { return index == 1 ? x * 10.0 : x; }

std::string PressureText(int index, double x) {
    const double v = ToDisplayUnit(index, x);
    // Zero, tiny and negative pressures, the -10 marker among them, show as blank.
    if (v < 0.001)
        return {};
    // Two decimals after the division by ten show the same step as one decimal in the other units.
    return FormatFixed(v, index == 1 ? 2 : 1);
}

std::string PointText(int n, double a, double b, double c, double d, std::string_view name) {
    return std::to_string(n) + "*" + FormatFixed(a, 2) + "*" + FormatFixed(b, 2) + "*" + FormatFixed(c, 2) +
           "*" + FormatFixed(d, 2) + "*" + std::string(name);
}

std::string PairText(double a, double b) { return FormatFixed(a, 2) + "*" + FormatFixed(b, 2); }

}  // namespace app
