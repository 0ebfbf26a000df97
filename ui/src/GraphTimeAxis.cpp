/*
 * Does the arithmetic of a scrolling time window counted in whole minutes. Last is the newest
 * minute, Visible how many fit the chart, First the leftmost one; the axis limits may be
 * fractional while panning. Pan moves the axis freely and SnapAfterPan then brings it back to a
 * whole minute.
 */
#include "ui/GraphTimeAxis.h"

#include <algorithm>
#include <cmath>

namespace ui {

int VisibleMinutesFor(int chartWidth, double leftMargin, double rightMargin)
{
    // Margins are percentages of the width and a minute takes 60 pixels: width 950 with margins 5
    // and 5 leaves 855, so 14 + 1 = 15 minutes. A width of zero or less gives 1.
    const double plot = (1.0 - (leftMargin + rightMargin) / 100.0) * std::max(0, chartWidth);
    return int(plot / 60.0) + 1;
}

void FitWindow(TTimeWindow& w, int chartWidth)
{
    w.Visible = VisibleMinutesFor(chartWidth);
    if (w.Last < w.Visible) {
        w.First = 0;
    } else {
        // When the window grows past the newest minute, First moves back to fill it: AxisMin and
        // First 25, Last 30, Visible 10 give distance 5 and First 21, so 21..30 are shown.
        const double distance = std::trunc(w.Last - w.AxisMin);
        if (distance < w.Visible)
            w.First = std::max(0, w.First + int(distance) - w.Visible + 1);
    }
    w.ShowFromFirst();
}

bool CanPageLeft(const TTimeWindow& w) { return w.First != 0; }

bool CanPageRight(const TTimeWindow& w) { return w.Visible < w.Last; }

void PageLeftAll(TTimeWindow& w)
{
    w.First = 0;
    w.ShowFromFirst();
}

void PageLeftOne(TTimeWindow& w)
{
    w.First = std::max(0, w.First - 1);
    w.ShowFromFirst();
}

void PageRightAll(TTimeWindow& w)
{
    w.First = std::max(0, w.Last - w.Visible + 1);
    w.SetAxis(w.First, w.Last + 1);
}

void PageRightOne(TTimeWindow& w, double largestX)
{
    if (largestX < w.Visible)
        return;
    const int old = w.First;
    w.First = old + 1;
    // Stops the step at the end: with Last 30 and Visible 10, First goes from 20 to 21 and then
    // stays at 21.
    if (w.Last < old + w.Visible + 1)
        w.First = std::max(0, w.Last - w.Visible + 1);
    w.ShowFromFirst();
}

bool FollowNewPoint(TTimeWindow& w)
{
    // The newest minute needs the axis to reach Last + 1. One call shifts by a single minute and
    // returns true when it did.
    if (w.Last + 1 <= w.AxisMax)
        return false;
    ++w.First;
    w.ShowFromFirst();
    return true;
}

bool Pan(TTimeWindow& w, double newMin, double newMax)
{
    // A refused pan leaves the window untouched.
    if (newMin < 0 || w.Last + 1 < newMax)
        return false;
    w.SetAxis(newMin, newMax);
    w.First = int(std::floor(newMin));
    return true;
}

void SnapAfterPan(TTimeWindow& w)
{
    // Rounds to the nearer minute: AxisMin 12.7 with First 12 gives 13, while exactly 12.5 stays
    // at 12.
    if (w.AxisMin - w.First > 0.5)
        ++w.First;
    w.First = std::max(0, w.First);
    w.ShowFromFirst();
}

}  // namespace ui
