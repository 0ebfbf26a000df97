/*
 * Works out the look of the button grid from a snapshot of the selected channel and keeps no state
 * between calls. ComputeControls starts from the mode's table row, lets a running search override
 * it, and only then derives the flags that depend on the cells, so the order of its steps matters.
 * ResetControls uses row 0 instead of a channel.
 */
#include "deskcore/Controls.h"

#include "app/Vocabulary.h"

namespace desk {

namespace {

// Rows -1 ... 14, cells 0 ... 13 (cell 9 is never consulted).
constexpr int kRows = 16;
constexpr std::array<std::array<char, CellCount>, kRows> kTable = {{
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},  // -1
    {1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1},  // 0
    {0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},  // 1
    {0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1},  // 2
    {0, 1, 1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 1, 1},  // 3
    {0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1},  // 4
    {0, 0, 0, 1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1},  // 5
    {0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},  // 6
    {0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},  // 7
    {0, 0, 0, 0, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1},  // 8
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1},  // 9
    {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1},  // 10
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1},  // 11
    {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1},  // 12
    {0, 0, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 1},  // 13
    {0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 1, 1},  // 14
}};

}  // namespace

bool CellEnabled(int mode, int cell) {
    if (cell < 0 || cell >= CellCount)
        return false;
    if (mode > 14)
        mode = app::modFurLough;
    if (mode < -1)
        mode = -1;
    // Rows start at mode -1, hence the shift by one: mode 3 reads row index 4. The limits above
    // keep the index within 0 to 15.
    return kTable[size_t(mode + 1)][size_t(cell)] != 0;
}

std::string RadioCaption(bool checked) {
    return checked ? "Радиосервер ВКЛ" : "Радиосервер ВЫКЛ";
}

TControlState ComputeControls(const TSelectedChannel& channel, bool enableRadio) {
    TControlState s;
    s.RadioVisible = enableRadio;
    if (!channel.Present)
        return s;

    const int m = channel.Mode;
    const bool d = channel.Diagnostic;
    for (int c = 0; c < CellCount; ++c)
        s.Enabled[size_t(c)] = CellEnabled(m, c) && !d;
    // A search has blanked every cell, so release and end are put back whatever the table says;
    // row 0, for one, has release off.
    if (d) {
        s.Enabled[cellFurLough] = true;
        s.Enabled[cellEnd] = true;
    }
    // Both buttons share cell 13, but once the results are saved only ending remains enabled.
    s.SaveEnabled = s.Enabled[cellEnd] && !channel.Saved;

    s.FastLoadDown = m == app::modFastLoad;
    s.FastFurLoughDown = m == app::modFastFurLough;
    s.IntegralityDown = m == app::modIntegrality;
    s.DensityDown = m == app::modDensity;

    s.Indikate = (d ? "Диагностика: " : "") + app::ModeName(m);
    s.DiagnosticMenu = m > 0;
    s.DeepBrakingMenu = s.Enabled[cellDeepBraking];
    s.FeelingUp = m == app::modFurLough && !d;
    s.Arrow = s.FeelingUp;

    s.RadioFollows = m != app::modPresented;
    s.RadioChecked = channel.RadioOn;
    s.RadioCaption = RadioCaption(s.RadioChecked);
    // In this mode density depends on the radio switch, not on the table, so this has to follow
    // both the loop and the setting of RadioChecked.
    if (m == app::modSlowFurlough)
        s.Enabled[cellDensity] = s.RadioChecked;
    return s;
}

TControlState ResetControls(bool enableRadio) {
    TControlState s;
    s.RadioVisible = enableRadio;
    for (int c = 0; c < CellCount; ++c)
        s.Enabled[size_t(c)] = CellEnabled(0, c);
    s.SaveEnabled = s.Enabled[cellEnd];
    return s;
}

}  // namespace desk
