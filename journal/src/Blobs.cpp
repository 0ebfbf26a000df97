// The text formats of the three blob columns. Numbers are written with a
// decimal comma and read with either separator; a member that is not a
// number takes its default, so a damaged blob still loads.
#include "journal/VU45Proxy.h"

#include "app/Vocabulary.h"

#include <charconv>
#include <cmath>

namespace journal {

namespace {

// Appends x with two decimals and a decimal comma, exactly as
// app::FormatFixed(x, 2) writes it. A 3-hour test holds some 50 000 such
// numbers and the general formatter (printf) made up most of a save; for
// every value a test can hold (|x| well below 1e13) the rounded hundredths
// are an exact integer, which is written here digit by digit. Anything
// else goes to the general formatter.
void AppendHundredths(std::string& out, double x) {
    constexpr double limit = 1e13;
    if (!std::isfinite(x) || std::fabs(x) >= limit) {
        out += app::FormatFixed(x, 2);
        return;
    }
    const long long hundredths = std::llround(x * 100.0);
    const unsigned long long magnitude =
        hundredths < 0 ? 0ULL - static_cast<unsigned long long>(hundredths) : static_cast<unsigned long long>(hundredths);
    if (hundredths < 0)
        out += '-';
    char digits[24];
    int n = 0;
    unsigned long long whole = magnitude / 100;
    do {
        digits[n++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    while (n > 0)
        out += digits[--n];
    out += ',';
    out += char('0' + (magnitude / 10) % 10);
    out += char('0' + magnitude % 10);
}

// Every item, empty ones included, untrimmed: labels keep their blanks.
// The views point into `text`.
std::vector<std::string_view> SplitAll(std::string_view text, char delimiter) {
    std::vector<std::string_view> items;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(delimiter, start);
        items.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return items;
        start = end + 1;
    }
}

// A member as app::ParseFloat reads it. What this program writes (an
// optional minus, digits, one comma or point) is read here without the
// copies the general reader makes; anything else goes to that reader.
double ReadMember(std::string_view text, double def) {
    std::string_view digits = text;
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative)
        digits.remove_prefix(1);
    char buffer[32];
    bool separator = false;
    bool plain = !digits.empty() && digits.size() < sizeof buffer && digits.front() != ',' && digits.front() != '.';
    for (size_t i = 0; plain && i < digits.size(); ++i) {
        const char c = digits[i];
        if (c == ',' || c == '.') {
            plain = !separator;
            separator = true;
            buffer[i] = '.';
        } else {
            plain = c >= '0' && c <= '9';
            buffer[i] = c;
        }
    }
    if (!plain)
        return app::ParseFloat(text, def);
    double value = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + digits.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != buffer + digits.size() || !std::isfinite(value))
        return app::ParseFloat(text, def);
    return negative ? -value : value;
}

// A sample's code as app::TryParseInt reads it, -1 when it is none.
int ReadCode(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!text.empty() && ec == std::errc() && end == text.data() + text.size())
        return int(value);
    const auto code = app::TryParseInt(text);
    return code ? int(*code) : -1;
}

}  // namespace

// Each sample as app::PointText writes it, straight into one text.
std::string SamplesText(const std::vector<TCurveSample>& samples) {
    std::string out;
    out.reserve(samples.size() * 32);
    for (const TCurveSample& s : samples) {
        if (!out.empty())
            out += ';';
        out += std::to_string(s.Code);
        for (double value : {s.Time, s.Pressure, s.PressureNM, s.Flow}) {
            out += '*';
            AppendHundredths(out, value);
        }
        out += '*';
        out += s.Label;
    }
    return out;
}

std::vector<TCurveSample> ParseSamples(std::string_view text) {
    std::vector<TCurveSample> samples;
    for (std::string_view item : SplitAll(text, ';')) {
        if (item.empty())
            continue;
        const std::vector<std::string_view> m = SplitAll(item, '*');
        TCurveSample s;
        s.Code = ReadCode(m[0]);
        double* values[] = {&s.Time, &s.Pressure, &s.PressureNM, &s.Flow};
        for (size_t i = 0; i < 4 && i + 1 < m.size(); ++i)
            *values[i] = ReadMember(m[i + 1], -1);
        if (m.size() > 5)  // a label may hold '*' itself: the rest of the item
            s.Label = std::string(item.substr(size_t(m[5].data() - item.data())));
        samples.push_back(std::move(s));
    }
    return samples;
}

// Each point as app::PairText writes it.
std::string SeriesText(const TMiDataList& series) {
    std::string out;
    out.reserve(series.size() * 12);
    for (const TMiPoint& p : series) {
        if (!out.empty())
            out += ';';
        AppendHundredths(out, p.Time);
        out += '*';
        AppendHundredths(out, p.Pressure);
    }
    return out;
}

TMiDataList ParseSeries(std::string_view text) {
    TMiDataList series;
    for (std::string_view item : SplitAll(text, ';')) {
        if (item.empty())
            continue;
        const std::vector<std::string_view> m = SplitAll(item, '*');
        TMiPoint p;
        p.Time = ReadMember(m[0], 0);
        if (m.size() > 1)
            p.Pressure = ReadMember(m[1], 0);
        series.push_back(p);
    }
    return series;
}

}  // namespace journal
