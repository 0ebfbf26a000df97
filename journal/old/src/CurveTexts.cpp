/*
 * Converts curves between samples and the blank-separated lists of the old program. ParseCurve
 * cuts the pressure text into three lists, splits them and the mode list into items, and joins
 * items of equal position into one sample, whose time comes from the position alone. FormatCurve
 * therefore repeats samples over gaps, up to a limit, so that positions keep pace with time. Block
 * series need no such filling, since each item carries its own second.
 */
#include "oldjournal/CurveTexts.h"

#include <algorithm>
#include <cmath>

#include "app/Vocabulary.h"

namespace oldjournal {
namespace {

// Old code (index) to ours; -1 where the old program had none.
constexpr int kOldToNew[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 4, 13, 25, 24, 27, 22, 21, -1, -1, -1, 26, 11, 12};

// Not the inverse of kOldToNew, so a round trip can change a code: 15 goes out as 23 and comes
// back as 12.
struct TNewToOld {
    int code, old;
};
constexpr TNewToOld kNewToOld[] = {{0, 9},   {2, 1},   {3, 2},   {4, 3},   {5, 4},   {6, 5},   {7, 6},   {8, 7},
                                   {9, 8},   {10, 10}, {14, 10}, {11, 22}, {12, 23}, {15, 23}, {13, 12}, {21, 17},
                                   {22, 16}, {23, 20}, {24, 14}, {25, 13}, {26, 21}, {27, 15}};

// Old code 19 maps to -1 in kOldToNew, so a labelled sample loses its mode on the way out and
// back.
constexpr const char* kLabelMark = "19*";
// Blanks separate the items, so a blank inside a label travels as a
// no-break space and comes back as a blank.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

double Number(std::string_view text, double def)
{
    const double v = app::ParseFloat(text, def);
    return std::isfinite(v) ? v : def;
}

std::string ReplaceAll(std::string s, std::string_view from, std::string_view to)
{
    // The search resumes behind the inserted text, so a replacement is not searched again; `from`
    // must not be empty.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// A label containing "#" carries a flag in its last character, which the
// old program kept the other way round: a last "1" (or "0" on import) becomes
// `whenSet`, any other last character `otherwise`. Characters, not bytes: a
// Cyrillic last letter is replaced whole.
std::string FlipFlag(std::string label, char set, char whenSet, char otherwise)
{
    if (label.find('#') == std::string::npos) return label;
    const bool isSet = label.back() == set;
    // Walks back over UTF-8 continuation bytes to the last character's lead byte; the "#" found
    // above guarantees a non-empty label.
    std::size_t last = label.size() - 1;
    while (last > 0 && (static_cast<unsigned char>(label[last]) & 0xC0) == 0x80) --last;
    label.resize(last);
    label += isSet ? whenSet : otherwise;
    return label;
}

// Whole numbers as text; what no integer holds reads as 0.
std::string WholeText(double v)
{
    const double r = std::nearbyint(v);
    return std::isfinite(r) && std::fabs(r) < 1e15 ? std::to_string(static_cast<long long>(r)) : "0";
}

// At most 255 bytes, never cutting a character in two.
std::string Clip255(std::string s)
{
    if (s.size() <= 255) return s;
    // s[255] is the first byte to go. If it continues a character begun at 254, n drops to 254 and
    // the whole character goes.
    std::size_t n = 255;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    s.resize(n);
    return s;
}

std::string Item(const std::vector<std::string>& items, std::size_t i) { return i < items.size() ? items[i] : std::string(); }

}  // namespace

int OldToNewMode(std::string_view oldCode)
{
    const auto v = app::TryParseInt(oldCode);
    if (!v) return -1;
    // Only the low seven bits count: 130 becomes 2 and gives 3, while -1 becomes 127, past the
    // table, and gives -1.
    const auto low = static_cast<unsigned long long>(*v) & 0x7F;
    return low < std::size(kOldToNew) ? kOldToNew[low] : -1;
}

int NewToOldMode(int code)
{
    for (const auto& m : kNewToOld)
        if (m.code == code) return m.old;
    // Codes without a row, such as 1 and -1, go out as 0, which reads back as 1.
    return 0;
}

std::vector<std::string> SplitItems(std::string_view text)
{
    std::vector<std::string> items;
    if (text.empty()) return items;
    std::size_t start = 0;
    // Doubled blanks give an empty item that holds its position: "5  7 " yields "5", "", "7", the
    // last blank adding nothing.
    for (std::size_t at; (at = text.find(' ', start)) != std::string_view::npos; start = at + 1)
        items.emplace_back(text.substr(start, at - start));
    if (start < text.size()) items.emplace_back(text.substr(start));
    return items;
}

TPressureTexts SplitPressureText(std::string_view text)
{
    TPressureTexts t;
    const auto flow = text.find("flow");
    if (flow == std::string_view::npos) {
        t.BrakePipe = std::string(text);
        return t;
    }
    t.BrakePipe = std::string(text.substr(0, flow));
    const auto endflow = text.find("endflow");
    // Skips "flow" and one blank. The bound also rejects a "flow" that is merely the tail of
    // "endflow", found three bytes before it.
    if (endflow != std::string_view::npos && endflow >= flow + 5) t.Flow = std::string(text.substr(flow + 5, endflow - flow - 5));
    const auto nm = text.find("nm");
    const auto endnm = text.find("endnm");
    if (nm != std::string_view::npos && endnm != std::string_view::npos && endnm >= nm + 3)
        t.Supply = std::string(text.substr(nm + 3, endnm - nm - 3));
    return t;
}

std::vector<journal::TCurveSample> ParseCurve(std::string_view pressureJ, std::string_view modeJ, long long count)
{
    const bool blank = pressureJ.find_first_not_of(" \t\r\n") == std::string_view::npos;
    const TPressureTexts texts = blank ? TPressureTexts{} : SplitPressureText(pressureJ);
    const auto brake = SplitItems(texts.BrakePipe);
    const auto flow = SplitItems(texts.Flow);
    const auto supply = SplitItems(texts.Supply);
    const auto codes = SplitItems(modeJ);
    const std::size_t longest = std::max({brake.size(), flow.size(), supply.size(), codes.size()});
    // `count` can only shorten the curve; lists shorter than the longest are filled with zeros.
    const std::size_t n = count <= 0 ? 0 : std::min<std::size_t>(std::size_t(count), longest);

    std::vector<journal::TCurveSample> samples;
    samples.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        journal::TCurveSample s;
        // Minutes, with the first entry at second 1: i = 59 gives 1.0.
        s.Time = double(i + 1) / 60.0;
        s.Pressure = Number(Item(brake, i), 0);
        s.PressureNM = Number(Item(supply, i), 0);
        s.Flow = Number(Item(flow, i), 0);
        const std::string code = Item(codes, i);
        const auto star = code.find('*');
        if (star == std::string::npos) {
            s.Code = code.empty() ? 0 : OldToNewMode(code);
        } else {
            s.Code = OldToNewMode(std::string_view(code).substr(0, star));
            // Clipped last, because no-break spaces shrink from two bytes to one and more of the
            // label fits.
            s.Label = Clip255(ReplaceAll(FlipFlag(code.substr(star + 1), '0', '1', '0'), kNoBreakSpace, " "));
        }
        samples.push_back(std::move(s));
    }
    return samples;
}

journal::TMiDataList ParseBlockSeries(std::string_view text)
{
    journal::TMiDataList series;
    for (const auto& item : SplitItems(text)) {
        const auto star = item.find('*');
        if (star == std::string::npos) continue;
        // "4.50*120" gives time 2.0 and pressure 4.5; an unreadable pressure becomes -1.
        series.push_back({Number(std::string_view(item).substr(star + 1), 0) / 60.0,
                          Number(std::string_view(item).substr(0, star), -1)});
    }
    return series;
}

TOldCurveTexts FormatCurve(const std::vector<journal::TCurveSample>& samples)
{
    std::string brake, flow, supply, codes;
    TOldCurveTexts out;
    auto append = [&](const journal::TCurveSample& s) {
        brake += app::FormatFixed(s.Pressure, 2) + " ";
        supply += app::FormatFixed(s.PressureNM, 2) + " ";
        flow += WholeText(s.Flow) + " ";
        if (!s.Label.empty()) codes += kLabelMark + ReplaceAll(FlipFlag(s.Label, '1', '0', '1'), " ", kNoBreakSpace) + " ";
        else codes += std::to_string(NewToOldMode(s.Code)) + " ";
        ++out.Entries;
    };
    const journal::TCurveSample* previous = nullptr;
    double previousSecond = 0;
    for (const auto& s : samples) {
        const double second = std::nearbyint(s.Time * 60.0);
        if (previous && std::isfinite(second) && second - previousSecond >= 2) {
            // Seconds 3 and 7 leave a gap of 3, so the earlier sample is repeated for 4, 5 and 6.
            const double gap = second - previousSecond - 1;
            const double room = double(kMaxCurveEntries - out.Entries);
            const double repeats = std::min(gap, std::max(room, 0.0));
            for (int k = 0; k < int(repeats); ++k) append(*previous);
            // Counts repeats that found no room; the cap keeps the conversion to int in range.
            out.GapEntriesDropped += int(std::min(gap - repeats, double(1 << 30)));
        }
        // Not subject to the limit: real samples are written even when no room is left for
        // repeats.
        append(s);
        previous = &s;
        // A non-finite time leaves the last good second as the base for the next gap.
        previousSecond = std::isfinite(second) ? second : previousSecond;
    }
    // Each list ends in a blank, so even empty ones keep the distances SplitPressureText checks.
    out.PressureJ = brake + "flow " + flow + "endflow  nm " + supply + "endnm";
    out.ModeJ = codes;
    return out;
}

std::string FormatBlockSeries(const journal::TMiDataList& series)
{
    std::string text;
    for (const auto& p : series)
        text += app::FormatFixed(p.Pressure, 2) + "*" + WholeText(p.Time * 60.0) + " ";
    return text;
}

}  // namespace oldjournal
