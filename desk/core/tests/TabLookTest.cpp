/*
 * Fixes the colours and weight of the tabs and the places of caption and icon inside a tab. The
 * looks are compared field by field through ExpectLook, and the placement is checked as plain
 * numbers, so no window is needed.
 */
#include <gtest/gtest.h>

#include "deskcore/TabLook.h"

namespace {

using desk::TTabLook;

void ExpectLook(const TTabLook& got, const TTabLook& want, const char* what) {
    // Every check prints `what`, because the cases share these lines and a line number would not
    // tell which one failed.
    EXPECT_EQ(got.Background, want.Background) << what;
    EXPECT_EQ(got.Text, want.Text) << what;
    EXPECT_EQ(got.Bold, want.Bold) << what;
}

// Every state a tab can be in, as the operator sees it.
TEST(DeskTabLook, EveryStateOfAPageTab) {
    struct Case {
        bool active, marked;
        TTabLook look;
        const char* what;
    };
    const Case cases[] = {
        {true, true, {desk::TabBlue, desk::TabWhite, true}, "shown, train on it"},
        {true, false, {desk::TabWhite, desk::TabBlack, false}, "shown, idle"},
        {false, true, {desk::TabInactiveCaption, desk::TabBlack, true}, "behind, train on it"},
        {false, false, {0xD8D8D8, desk::TabBlack, false}, "behind, idle"},
    };
    for (const Case& c : cases)
        ExpectLook(desk::PageTabLook(c.active, c.marked), c.look, c.what);
}

TEST(DeskTabLook, JournalTabAndBusyTabsNeverLookAlike) {
    // The shown journal shares its white with a shown idle page and differs by the bold caption.
    ExpectLook(desk::JournalTabLook(true), {desk::TabWhite, desk::TabBlack, true}, "journal shown");
    ExpectLook(desk::JournalTabLook(false), {0xD8D8D8, desk::TabBlack, false}, "journal behind");
    // A busy tab differs from an idle one in both states, by colour, not
    // only by weight.
    for (bool active : {true, false})
        EXPECT_NE(desk::PageTabLook(active, true).Background, desk::PageTabLook(active, false).Background);
}

TEST(DeskTabLook, CaptionAndIconPlaces) {
    const desk::TTabPlace plain = desk::PlaceTabContent(120, 24, 0, 0);
    EXPECT_EQ(plain.TextCentreX, 60);
    EXPECT_EQ(plain.IconLeft, -1);
    // The icon moves the caption's centre from 60 to 67. IconTop is half the spare height: (24 -
    // 16) / 2 = 4, and below (25 - 15) / 2 = 5.
    const desk::TTabPlace icon = desk::PlaceTabContent(120, 24, 16, 16);
    EXPECT_EQ(icon.TextCentreX, 67);
    EXPECT_EQ(icon.IconLeft, 7);
    EXPECT_EQ(icon.IconTop, 4);
    EXPECT_EQ(desk::PlaceTabContent(121, 25, 16, 15).IconTop, 5);
}

}  // namespace
