/*
 * Renders the bar indicators off screen and judges the colour at the centre of single segments,
 * counted from the bottom. Broad colour tests replace exact values, so a change of shade does not
 * break them.
 */
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "ui/Indicator.h"

using namespace ui;

namespace {

// The colour in the middle of segment `fromBottom` as painted.
QColor SegmentColour(QWidget& w, int segments, int fromBottom) {
    const QImage image = w.grab().toImage();
    const int h = w.height() / segments;
    // Pixels left over by the division are split above and below the bar. At height 100 with 10
    // segments nothing is left, and segment 3 starts at 60 and is sampled at y = 65.
    const int top = (w.height() % segments) / 2 + (segments - 1 - fromBottom) * h;
    return image.pixelColor(w.width() / 2, top + h / 2);
}

bool Blue(const QColor& c) { return c.blue() > c.red() + 40 && c.blue() > c.green(); }
bool Red(const QColor& c) { return c.red() > c.blue() + 40 && c.red() > c.green() + 40; }
// The 40 limit keeps gray apart from both Blue and Red, which need a gap of more than 40 between
// red and blue.
bool Gray(const QColor& c) { return std::abs(c.red() - c.blue()) < 40 && std::abs(c.red() - c.green()) < 40; }

}  // namespace

TEST(Indicator, PaintsTheValueFromTheBottomAndKeepsItsWidth) {
    TIndicator bar;
    bar.resize(bar.width(), 100);
    const int width = bar.width();
    bar.SetValue(3);
    EXPECT_EQ(bar.Value(), 3);
    EXPECT_TRUE(Blue(SegmentColour(bar, 10, 0)));
    EXPECT_TRUE(Blue(SegmentColour(bar, 10, 2)));
    EXPECT_TRUE(Gray(SegmentColour(bar, 10, 3)));
    bar.SetValue(12);
    // Values outside 0 to 10 are clamped, not refused.
    EXPECT_EQ(bar.Value(), 10);
    bar.SetValue(-2);
    EXPECT_EQ(bar.Value(), 0);
    EXPECT_TRUE(Gray(SegmentColour(bar, 10, 0)));
    bar.resize(width * 3, 100);
    EXPECT_EQ(bar.width(), width);
}

TEST(Indicator, StatusSegmentSitsUnderTheValue) {
    TMiIndicator bar;
    bar.resize(bar.width(), 100);
    bar.SetValue(3);
    bar.SetStatusShown(true);
    bar.SetStatus(2);
    EXPECT_TRUE(Red(SegmentColour(bar, 10, 0)));
    for (int i = 1; i <= 3; ++i)
        EXPECT_TRUE(Blue(SegmentColour(bar, 10, i))) << i;
    // The status takes segment 0 and pushes the value up to segments 1 to 3, while the bar still
    // has 10 segments in all.
    EXPECT_TRUE(Gray(SegmentColour(bar, 10, 4)));
    bar.SetStatusShown(false);
    EXPECT_TRUE(Blue(SegmentColour(bar, 10, 0)));
    EXPECT_TRUE(Gray(SegmentColour(bar, 10, 3)));
}
