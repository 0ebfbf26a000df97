/*
 * Checks which buttons, captions and menus the desk offers for the selected channel. CellEnabled
 * gives the plain table of modes and cells, and ComputeControls puts the channel's state on top of
 * it: diagnostics, saved results and radio. The tests fix the table first and then the cases where
 * that state overrides a row. ResetControls is held to the row of mode 0.
 */
#include <gtest/gtest.h>

#include "deskcore/Controls.h"

namespace {

using desk::ComputeControls;
using desk::TSelectedChannel;

// The rows the operator meets most, written out as the grid shows them.
TEST(DeskControls, TableRowsAsTheGridShowsThem) {
    struct Row {
        int mode;
        const char* cells;  // 14 characters, '1' enabled
    };
    // Position in the string is the cell number: mode 0 has ones at 0, 7 and 13, so only those
    // three cells are enabled. Mode -1 enables nothing.
    const Row rows[] = {
        {-1, "00000000000000"}, {0, "10000001000001"}, {3, "01101010000111"},
        {4, "00111110100101"},  {6, "00010000100001"}, {12, "00000000100011"},
        {14, "00001010100111"},
    };
    for (const Row& r : rows)
        for (int c = 0; c < desk::CellCount; ++c)
            EXPECT_EQ(desk::CellEnabled(r.mode, c), r.cells[c] == '1') << "mode " << r.mode << " cell " << c;
}

// Modes 15, 16 and 18 have no row of their own and must match mode 4 cell by cell. Cell numbers
// just outside 0 to 13 must read as disabled, not reach past the row.
TEST(DeskControls, ModesWithoutARowStillAllowReleaseAndEnd) {
    for (int mode : {15, 16, 18})
        for (int c = 0; c < desk::CellCount; ++c)
            EXPECT_EQ(desk::CellEnabled(mode, c), desk::CellEnabled(4, c)) << mode << " " << c;
    EXPECT_FALSE(desk::CellEnabled(3, 14));
    EXPECT_FALSE(desk::CellEnabled(3, -1));
}

// A default channel stands for no selection. The second argument still decides whether the radio
// switch is visible, even with every button disabled.
TEST(DeskControls, NoSelectedChannelDisablesEverything) {
    const auto s = ComputeControls(TSelectedChannel{}, true);
    for (bool e : s.Enabled)
        EXPECT_FALSE(e);
    EXPECT_FALSE(s.SaveEnabled);
    EXPECT_FALSE(s.RadioChecked);
    EXPECT_TRUE(s.Indikate.empty());
    EXPECT_FALSE(s.DiagnosticMenu);
    EXPECT_TRUE(s.RadioVisible);
}

TEST(DeskControls, DiagnosticLeavesOnlyReleaseEndAndUnsavedSave) {
    TSelectedChannel ch{true, 10, true, false, false};
    auto s = ComputeControls(ch, false);
    for (int c = 0; c < desk::CellCount; ++c)
        EXPECT_EQ(s.Enabled[size_t(c)], c == desk::cellFurLough || c == desk::cellEnd) << c;
    EXPECT_TRUE(s.SaveEnabled);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the caption open.
    EXPECT_EQ(s.Indikate.rfind("Диагностика: ", 0), 0u);
    EXPECT_FALSE(s.FeelingUp);

    // Only Saved changes between the two calls, so it alone must turn the save button off during
    // diagnostics.
    ch.Saved = true;
    EXPECT_FALSE(ComputeControls(ch, false).SaveEnabled);
}

// The fourth value marks the results as saved. Ending must stay possible in each mode from 0 to
// 14, or the operator could not leave a finished test.
TEST(DeskControls, SavedResultsDisableSaveInEveryMode) {
    for (int mode = 0; mode <= 14; ++mode) {
        const auto s = ComputeControls(TSelectedChannel{true, mode, false, true, false}, false);
        EXPECT_FALSE(s.SaveEnabled) << mode;
        EXPECT_TRUE(s.Enabled[desk::cellEnd]) << mode;
    }
}

TEST(DeskControls, PressedButtonsFollowTheirModes) {
    struct Case {
        int mode;
        bool fastLoad, fastFurLough, integrality, density;
    };
    // Modes 2, 8, 7 and 6 each press exactly one button. Mode 3 is the counterexample that presses
    // none of them.
    const Case cases[] = {{2, true, false, false, false}, {8, false, true, false, false},
                          {7, false, false, true, false}, {6, false, false, false, true},
                          {3, false, false, false, false}};
    for (const Case& c : cases) {
        const auto s = ComputeControls(TSelectedChannel{true, c.mode, false, false, false}, false);
        EXPECT_EQ(s.FastLoadDown, c.fastLoad) << c.mode;
        EXPECT_EQ(s.FastFurLoughDown, c.fastFurLough) << c.mode;
        EXPECT_EQ(s.IntegralityDown, c.integrality) << c.mode;
        EXPECT_EQ(s.DensityDown, c.density) << c.mode;
    }
}

TEST(DeskControls, SlowReleaseAllowsDensityOnlyWithTheBlocks) {
    TSelectedChannel ch{true, 12, false, false, false};
    EXPECT_FALSE(ComputeControls(ch, true).Enabled[desk::cellDensity]);
    // The mode stays 12 and only RadioOn changes, so the density button depends on the radio being
    // on, not just on the row.
    ch.RadioOn = true;
    const auto s = ComputeControls(ch, true);
    EXPECT_TRUE(s.Enabled[desk::cellDensity]);
    EXPECT_EQ(s.RadioCaption, "Радиосервер ВКЛ");
}

TEST(DeskControls, RadioSwitchIsTheOperatorsUntilTheTestBegins) {
    // Presented: the readings' refresh must not undo the operator's choice.
    EXPECT_FALSE(ComputeControls(TSelectedChannel{true, 0, false, false, false}, true).RadioFollows);
    // Mode 0 is the exception: with no mode, or once a test is under way, the switch follows the
    // channel again.
    for (int mode : {-1, 1, 3, 7})
        EXPECT_TRUE(ComputeControls(TSelectedChannel{true, mode, false, false, false}, true).RadioFollows) << mode;
    EXPECT_TRUE(desk::ResetControls(true).RadioFollows);
}

TEST(DeskControls, ReleaseOffersTheSensitiveBrakeSearch) {
    const auto s = ComputeControls(TSelectedChannel{true, 4, false, false, false}, true);
    EXPECT_TRUE(s.FeelingUp);
    EXPECT_TRUE(s.Arrow);
    EXPECT_TRUE(s.DeepBrakingMenu);
    // Mode 5 is the neighbouring case that must not offer the search, so the offer is tied to mode
    // 4 and not to a range.
    EXPECT_FALSE(ComputeControls(TSelectedChannel{true, 5, false, false, false}, true).FeelingUp);
}

// Reset must match the row of mode 0, where some buttons are enabled, and not the all-disabled row
// of mode -1.
TEST(DeskControls, ResetIsRowZeroWithNothingChecked) {
    const auto s = desk::ResetControls(true);
    for (int c = 0; c < desk::CellCount; ++c)
        EXPECT_EQ(s.Enabled[size_t(c)], desk::CellEnabled(0, c)) << c;
    EXPECT_FALSE(s.RadioChecked);
    EXPECT_TRUE(s.Indikate.empty());
}

}  // namespace
