#pragma once
// The minute window of the pressure chart's time axis: how many whole
// minutes fit, which one comes first, and how paging, panning and new points
// move it. Plain arithmetic, kept apart from the widget.

namespace ui {

struct TTimeWindow {
    int First = 0;     // first visible minute
    int Visible = 1;   // visible minutes
    int Last = 0;      // whole minute of the newest pressure point
    double AxisMin = 0;
    double AxisMax = 1;

    void SetAxis(double min, double max)
    {
        AxisMin = min;
        AxisMax = max;
    }
    void ShowFromFirst() { SetAxis(First, First + Visible); }
};

// One minute per 60 pixels of plot width, plus one; the plot leaves the
// left and right margins (per cent of the chart width).
int VisibleMinutesFor(int chartWidth, double leftMargin = 1, double rightMargin = 2);

// Keeps the newest point at the right edge unless the operator paged back.
void FitWindow(TTimeWindow& w, int chartWidth);

bool CanPageLeft(const TTimeWindow& w);   // sbLeftAll, sbLeftOne
bool CanPageRight(const TTimeWindow& w);  // sbRightAll, sbRightOne
void PageLeftAll(TTimeWindow& w);
void PageLeftOne(TTimeWindow& w);
void PageRightAll(TTimeWindow& w);
// largestX: the largest time of the brake-pipe curve.
void PageRightOne(TTimeWindow& w, double largestX);

// A new point moved the last minute: scroll one minute when it left the
// window. Returns true when the window moved.
bool FollowNewPoint(TTimeWindow& w);

// Mouse panning: may the axis move to [newMin, newMax]? When it may, the
// window takes it.
bool Pan(TTimeWindow& w, double newMin, double newMax);
// After a drag: the window snaps to the nearest whole minute.
void SnapAfterPan(TTimeWindow& w);

}  // namespace ui
