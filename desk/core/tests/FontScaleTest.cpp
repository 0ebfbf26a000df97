#include <gtest/gtest.h>

#include "deskcore/FontScale.h"

namespace {

using desk::TScale;

// The window at the sizes it meets: its design size, the usual screens
// maximised, and two odd shapes.
TEST(DeskFontScale, FontsFollowTheWindowHeightWithinItsWidth) {
    struct Case {
        int width, height;
        double kx, ky;
        int font9, font10;  // a 9-point and a 10-point design font
    };
    const Case cases[] = {
        {800, 600, 1, 1, 9, 10},
        {1366, 720, 1.7075, 1.2, 11, 12},       // 10.8 and 12.0
        {1920, 1050, 2.4, 1.75, 16, 18},        // 15.75 and 17.5: a half goes to even
        {1280, 1000, 1.6, 1.6666667, 14, 16},   // nearly square: the width limits
        {800, 1200, 1, 2, 9, 10},               // tall and narrow: captions still fit
        {1000, 450, 1.25, 0.75, 7, 8},          // 6.75 and 7.5: 7.5 goes to 8
    };
    for (const Case& c : cases) {
        const TScale s = desk::ClientScale(c.width, c.height);
        EXPECT_NEAR(s.Kx, c.kx, 1e-6) << c.width << "x" << c.height;
        EXPECT_NEAR(s.Ky, c.ky, 1e-6) << c.width << "x" << c.height;
        EXPECT_EQ(desk::ScaledFontSize(9, desk::FontFactor(s)), c.font9) << c.width << "x" << c.height;
        EXPECT_EQ(desk::ScaledFontSize(10, desk::FontFactor(s)), c.font10) << c.width << "x" << c.height;
    }
}

TEST(DeskFontScale, HalvesGoToEvenAndNothingVanishes) {
    EXPECT_EQ(desk::ScaledFontSize(5, 1.5), 8);    // 7.5
    EXPECT_EQ(desk::ScaledFontSize(5, 1.3), 6);    // 6.5
    EXPECT_EQ(desk::ScaledFontSize(8, 0.01), 1);
    EXPECT_EQ(desk::ScaledLength(145, 1.5), 218);  // 217.5
    EXPECT_EQ(desk::ScaledLength(145, 1.7), 246);  // 246.5
    // Status panels drop the fraction.
    EXPECT_EQ(desk::ScaledPanelWidth(190, 1.7075), 324);  // 324.425
    EXPECT_EQ(desk::ScaledPanelWidth(70, 1.99), 139);     // 139.3
}

TEST(DeskFontScale, AnEmptyWindowKeepsTheDesignAndTinyChangesAreNone) {
    for (const auto& size : {std::pair{0, 600}, std::pair{800, 0}, std::pair{-5, -5}}) {
        const TScale s = desk::ClientScale(size.first, size.second);
        EXPECT_EQ(s.Kx, 1);
        EXPECT_EQ(s.Ky, 1);
    }
    EXPECT_FALSE(desk::ScaleChanged({1.2, 1.3}, {1.2 + 5e-7, 1.3 - 5e-7}));
    EXPECT_TRUE(desk::ScaleChanged({1.2, 1.3}, {1.2, 1.3 + 2e-6}));
    EXPECT_TRUE(desk::ScaleChanged({1.2, 1.3}, {1.21, 1.3}));
}

}  // namespace
