/*
 * Checks the bar rules through their results alone: how many segments are lit, which ones, where
 * they lie and how link quality maps to a bar. No picture is drawn.
 */
#include <gtest/gtest.h>

#include "dialogcore/IndicatorRules.h"

using namespace dialogcore;

namespace {

// Counts spLit only, so a status segment at the bottom is never part of the number.
int LitCount(int value, int segments, bool statusShown = false, int status = 0) {
    int lit = 0;
    for (int i = 0; i < segments; ++i)
        lit += SegmentPicture(value, segments, i, statusShown, status) == spLit;
    return lit;
}

}  // namespace

TEST(IndicatorRules, PlainBarLightsTheValueFromTheBottom) {
    // Values beyond either end are held at the bar's limits, and a bar without segments lights
    // nothing.
    struct Case { int value, segments, lit; } cases[] = {
        {3, 10, 3}, {12, 10, 10}, {-2, 10, 0}, {0, 10, 0}, {10, 10, 10}, {5, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LitCount(c.value, c.segments), c.lit) << c.value << " of " << c.segments;
        EXPECT_EQ(ClampSegments(c.value, c.segments), c.lit);
    }
    // Lit ones are the lowest.
    EXPECT_EQ(SegmentPicture(3, 10, 2, false, 0), spLit);
    EXPECT_EQ(SegmentPicture(3, 10, 3, false, 0), spUnlit);
}

TEST(IndicatorRules, StatusTakesTheBottomAndLiftsTheValue) {
    EXPECT_EQ(SegmentPicture(3, 10, 0, true, 2), spRed);
    EXPECT_EQ(SegmentPicture(3, 10, 0, true, 1), spGreen);
    EXPECT_EQ(SegmentPicture(3, 10, 0, true, 0), spGray);
    // A status outside the known ones falls back to gray.
    EXPECT_EQ(SegmentPicture(3, 10, 0, true, 7), spGray);
    // Red bottom and three lit above it.
    EXPECT_EQ(LitCount(3, 10, true, 2), 3);
    // With the status at 0, the value 3 lights segments 1 to 3, and 4 is the first dark one.
    EXPECT_EQ(SegmentPicture(3, 10, 3, true, 2), spLit);
    EXPECT_EQ(SegmentPicture(3, 10, 4, true, 2), spUnlit);
    // A full bar keeps the status: nine lit over it.
    EXPECT_EQ(LitCount(10, 10, true, 1), 9);
}

TEST(IndicatorRules, SegmentsShareTheHeightAndCentreTheRest) {
    // 105 px in 10: 10 px each, 2 px above the first.
    EXPECT_EQ(SegmentRect(105, 10, 9).Top, 2);
    // 2 + 9 * 10 = 92; the bottom segment ends at 102, leaving 3 px below it.
    EXPECT_EQ(SegmentRect(105, 10, 0).Top, 92);
    EXPECT_EQ(SegmentRect(105, 10, 0).Height, 10);
    // No segments must give an empty rectangle, not a division by zero.
    EXPECT_EQ(SegmentRect(100, 0, 0).Height, 0);
}

TEST(IndicatorRules, QualityScalesToTheBar) {
    EXPECT_EQ(ScaledQuality(10, 5), 5);
    EXPECT_EQ(ScaledQuality(7, 10), 7);
    EXPECT_EQ(ScaledQuality(5, 4), 2);
    // Readings outside 0 ... 10 are clamped before scaling.
    EXPECT_EQ(ScaledQuality(-1, 10), 0);
    EXPECT_EQ(ScaledQuality(15, 10), 10);
}
