#pragma once
// The old journal's curve columns: one entry a second, each item followed by
// one blank. `pressureJ` holds the brake-pipe pressures, "flow ", the flows,
// "endflow", two blanks, "nm ", the supply pressures and "endnm"; `modeJ`
// holds per entry the old mode code or "19*" and the entry's label; `HeadJ`
// and `EndJ` hold per point "pressure*seconds".
#include <string>
#include <string_view>
#include <vector>

#include "journal/VU45Proxy.h"

namespace oldjournal {

// Old mode codes and ours (modes and diagnostic events); -1 for an old text
// that is no known code, 0 for a code the old program had no number for.
int OldToNewMode(std::string_view oldCode);
int NewToOldMode(int code);

// Items separated by single blanks: consecutive blanks give empty items.
std::vector<std::string> SplitItems(std::string_view text);

struct TPressureTexts {
    std::string BrakePipe, Flow, Supply;
};
TPressureTexts SplitPressureText(std::string_view pressureJ);

// The samples of `count` entries, one a second from second 1. Items that do
// not read give 0 (pressures, flows) or -1 (codes). `count` beyond the
// longest text is cut to it: entries nobody recorded are not made up.
std::vector<journal::TCurveSample> ParseCurve(std::string_view pressureJ, std::string_view modeJ, long long count);
journal::TMiDataList ParseBlockSeries(std::string_view text);

struct TOldCurveTexts {
    std::string PressureJ, ModeJ;
    int Entries = 0;
    int GapEntriesDropped = 0;  // repeats past the longest curve the old file takes
};
// One entry a second: a sample 2 or more seconds after the one before is
// preceded by that one repeated for the seconds between.
TOldCurveTexts FormatCurve(const std::vector<journal::TCurveSample>& samples);
std::string FormatBlockSeries(const journal::TMiDataList& series);

// A day and a half of entries: longer gaps are a broken time, not a test.
inline constexpr int kMaxCurveEntries = 129600;

}  // namespace oldjournal
