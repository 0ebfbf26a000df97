#pragma once
// The segment bars of the link and battery indicators: how many segments are
// lit, where each one lies, and which picture the bottom segment shows when
// it carries a status.
namespace dialogcore {

enum TSegmentPicture {
    spUnlit,   // b_range_gray
    spLit,     // b_range_blue
    spGray,    // status: unknown
    spGreen,   // status: good
    spRed,     // status: fault
};

// The value held: 0 ... segments.
int ClampSegments(int value, int segments);

// Segment `fromBottom` (0 = the lowest) of a bar `height` pixels high.
struct TSegmentRect {
    int Top = 0;
    int Height = 0;
};
TSegmentRect SegmentRect(int height, int segments, int fromBottom);

// What segment `fromBottom` shows. With the status shown the lowest segment
// carries the status (0 gray, 1 green, 2 red) and the value sits above it.
TSegmentPicture SegmentPicture(int value, int segments, int fromBottom, bool statusShown, int status);

// Link quality 0 ... 10 on a bar of `segments`.
int ScaledQuality(int quality, int segments);

}  // namespace dialogcore
