#pragma once
// What the main window's button grid and indicator show for the selected
// channel: decided here, drawn by the window.
#include <array>
#include <string>

namespace desk {

// Cells of the button grid, two rows of seven.
enum TCell : int {
    cellBegin = 0,
    cellFastLoad = 1,
    cellIntegrality = 2,
    cellDensity = 3,
    cellBraking = 4,
    cellFastFurLough = 5,
    cellBlow = 6,
    cellRadio = 7,
    cellLoad = 8,
    cellIndikate = 10,  // spans cells 9 and 10
    cellDeepBraking = 11,
    cellFurLough = 12,
    cellEnd = 13,  // "Закончить" and, when shown, "Сохранить"
};
constexpr int CellCount = 14;

// The table of enabled cells for mode m (-1 ... 14). Codes the table has no
// row for (15 and above) enable what "release" enables: the operator can
// always let the brakes off and end the test.
bool CellEnabled(int mode, int cell);

// What the selected channel looks like to the window.
struct TSelectedChannel {
    bool Present = false;     // a direction is selected and has a selected channel
    int Mode = -1;
    bool Diagnostic = false;  // a diagnostic search runs
    bool Saved = false;       // its results are in the journal
    bool RadioOn = false;     // works with the portable blocks
};

struct TControlState {
    std::array<bool, CellCount> Enabled{};
    bool SaveEnabled = false;   // "Сохранить", which shares cell 13
    bool FastLoadDown = false;
    bool FastFurLoughDown = false;
    bool IntegralityDown = false;
    bool DensityDown = false;
    bool RadioVisible = false;
    // Before a test begins the switch is the operator's choice for it;
    // from the beginning on it shows whether the blocks are in use.
    bool RadioFollows = true;
    bool RadioChecked = false;
    std::string RadioCaption = "Радиосервер ВЫКЛ";
    std::string Indikate;       // empty: the indicator is cleared
    bool DiagnosticMenu = false;
    bool DeepBrakingMenu = false;
    bool FeelingUp = false;     // the sensitive-brake item and its button
    bool Arrow = false;
};

std::string RadioCaption(bool checked);

// The whole refresh after a mode change, selection change or save.
TControlState ComputeControls(const TSelectedChannel& channel, bool enableRadio);
// The direction's channel tab is about to change: row 0, nothing checked.
TControlState ResetControls(bool enableRadio);

}  // namespace desk
