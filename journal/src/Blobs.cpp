// The text formats of the three blob columns. Numbers are written with a
// decimal comma and read with either separator; a member that is not a
// number takes its default, so a damaged blob still loads.
#include "journal/VU45Proxy.h"

#include "app/Vocabulary.h"

namespace journal {

namespace {

// Every item, empty ones included, untrimmed: labels keep their blanks.
std::vector<std::string> SplitAll(std::string_view text, char delimiter) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(delimiter, start);
        items.emplace_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos)
            return items;
        start = end + 1;
    }
}

}  // namespace

std::string SamplesText(const std::vector<TCurveSample>& samples) {
    std::string out;
    for (const TCurveSample& s : samples) {
        if (!out.empty())
            out += ';';
        out += app::PointText(s.Code, s.Time, s.Pressure, s.PressureNM, s.Flow, s.Label);
    }
    return out;
}

std::vector<TCurveSample> ParseSamples(std::string_view text) {
    std::vector<TCurveSample> samples;
    for (const std::string& item : SplitAll(text, ';')) {
        if (item.empty())
            continue;
        const std::vector<std::string> m = SplitAll(item, '*');
        TCurveSample s;
        if (m.size() > 0) {
            const auto code = app::TryParseInt(m[0]);
            s.Code = code ? int(*code) : -1;
        }
        double* values[] = {&s.Time, &s.Pressure, &s.PressureNM, &s.Flow};
        for (size_t i = 0; i < 4 && i + 1 < m.size(); ++i)
            *values[i] = app::ParseFloat(m[i + 1], -1);
        for (size_t i = 5; i < m.size(); ++i)
            s.Label += (i > 5 ? "*" : "") + m[i];  // a label may hold '*' itself
        samples.push_back(std::move(s));
    }
    return samples;
}

std::string SeriesText(const TMiDataList& series) {
    std::string out;
    for (const TMiPoint& p : series) {
        if (!out.empty())
            out += ';';
        out += app::PairText(p.Time, p.Pressure);
    }
    return out;
}

TMiDataList ParseSeries(std::string_view text) {
    TMiDataList series;
    for (const std::string& item : SplitAll(text, ';')) {
        if (item.empty())
            continue;
        const std::vector<std::string> m = SplitAll(item, '*');
        TMiPoint p;
        if (m.size() > 0)
            p.Time = app::ParseFloat(m[0], 0);
        if (m.size() > 1)
            p.Pressure = app::ParseFloat(m[1], 0);
        series.push_back(p);
    }
    return series;
}

}  // namespace journal
