/*
 * Checks the time axis arithmetic of the graph on plain TTimeWindow values, without a widget.
 * Window builds a state, the calls under test change it in place, and the assertions read back
 * First and the axis edges. In the settled states checked here AxisMax is First + Visible.
 */
#include <gtest/gtest.h>

#include "ui/GraphTimeAxis.h"

using namespace ui;

namespace {
TTimeWindow Window(int first, int visible, int last)
{
    TTimeWindow w;
    w.First = first;
    w.Visible = visible;
    w.Last = last;
    w.ShowFromFirst();
    return w;
}
}  // namespace

TEST(GraphTimeAxis, VisibleMinutesForAWidth)
{
    EXPECT_EQ(VisibleMinutesFor(960), 16);  // 0.97 * 960 / 60 = 15.52
    EXPECT_EQ(VisibleMinutesFor(0), 1);
    EXPECT_EQ(VisibleMinutesFor(-50), 1);
    // 0.97 * 1920 / 60 = 31.04, yet 32 is expected: a fraction goes up to the next whole minute,
    // not to the nearest.
    EXPECT_EQ(VisibleMinutesFor(1920), 32);
}

TEST(GraphTimeAxis, PagingButtons)
{
    TTimeWindow w = Window(0, 17, 30);
    EXPECT_FALSE(CanPageLeft(w));
    EXPECT_TRUE(CanPageRight(w));
    PageLeftOne(w);
    EXPECT_EQ(w.First, 0);
    PageRightAll(w);
    // The last page starts at Last + 1 - Visible = 30 + 1 - 17 = 14, so minute 30 is still shown
    // whole.
    EXPECT_EQ(w.First, 14);
    EXPECT_EQ(w.AxisMin, 14);
    EXPECT_EQ(w.AxisMax, 31);
    EXPECT_TRUE(CanPageLeft(w));
    PageLeftOne(w);
    EXPECT_EQ(w.First, 13);
    EXPECT_EQ(w.AxisMax, 30);
    PageLeftAll(w);
    EXPECT_EQ(w.First, 0);
    EXPECT_EQ(w.AxisMax, 17);

    // Forward one minute, but never past the newest point.
    w = Window(5, 17, 30);
    PageRightOne(w, 30.5);
    EXPECT_EQ(w.First, 6);
    w = Window(13, 17, 30);
    PageRightOne(w, 30.5);
    EXPECT_EQ(w.First, 14);
    w = Window(0, 17, 10);
    PageRightOne(w, 10.5);  // everything fits: nothing to page
    EXPECT_EQ(w.First, 0);
    EXPECT_FALSE(CanPageRight(w));
}

TEST(GraphTimeAxis, FitKeepsTheNewestPointAtTheRightEdge)
{
    TTimeWindow w = Window(0, 16, 5);
    FitWindow(w, 960);
    EXPECT_EQ(w.First, 0);  // everything fits

    w = Window(10, 16, 40);  // the newest point is off screen
    FitWindow(w, 960);
    EXPECT_EQ(w.First, 10);  // the operator paged back: kept

    w = Window(20, 16, 30);  // newest point on screen, at minute 10 of 16
    FitWindow(w, 960);
    EXPECT_EQ(w.First, 15);
    EXPECT_EQ(w.AxisMax, 31);

    w = Window(20, 16, 30);
    FitWindow(w, 1920);  // wide enough for everything
    EXPECT_EQ(w.Visible, 32);
    // Minutes 0 to 30 need 31 places and 32 are visible, so the start falls back to 0.
    EXPECT_EQ(w.First, 0);
}

TEST(GraphTimeAxis, NewPointsScrollOneMinute)
{
    TTimeWindow w = Window(0, 16, 15);
    // Minutes 0 to 15 exactly fill the 16 places; minute 16 is the first that needs a scroll.
    EXPECT_FALSE(FollowNewPoint(w));
    w.Last = 16;
    EXPECT_TRUE(FollowNewPoint(w));
    EXPECT_EQ(w.First, 1);
    EXPECT_EQ(w.AxisMax, 17);
}

TEST(GraphTimeAxis, PanningStaysInsideTheDataAndSnaps)
{
    TTimeWindow w = Window(5, 10, 30);
    EXPECT_FALSE(Pan(w, -0.5, 9.5));   // before the start
    EXPECT_FALSE(Pan(w, 21.5, 31.5));  // past the newest minute
    EXPECT_EQ(w.First, 5);
    EXPECT_TRUE(Pan(w, 7.7, 17.7));
    // First drops the fraction of 7.7, but the snap rounds the panned position to 8, so it cannot
    // work from First alone.
    EXPECT_EQ(w.First, 7);
    SnapAfterPan(w);
    EXPECT_EQ(w.First, 8);
    EXPECT_EQ(w.AxisMin, 8);
    EXPECT_EQ(w.AxisMax, 18);
    EXPECT_TRUE(Pan(w, 3.2, 13.2));
    SnapAfterPan(w);
    EXPECT_EQ(w.First, 3);
    EXPECT_EQ(w.AxisMin, 3);
}
