/*
 * Pure arithmetic for the segment bars: values are clamped to the bar first, then each segment's
 * place and picture follow from its number counted from below.
 */
#include "dialogcore/IndicatorRules.h"

#include <algorithm>

namespace dialogcore {

int ClampSegments(int value, int segments) {
    return std::clamp(value, 0, std::max(segments, 0));
}

TSegmentRect SegmentRect(int height, int segments, int fromBottom) {
    if (segments <= 0)
        return {};
    const int h = height / segments;
    // Pixels left by the division are halved above the bar: 47 px in 5 segments give 9 px each,
    // starting at 1.
    const int first = (height % segments) / 2;
    // Painted top to bottom: the top one is segments - 1 counted from below.
    return {first + (segments - 1 - fromBottom) * h, h};
}

TSegmentPicture SegmentPicture(int value, int segments, int fromBottom, bool statusShown, int status) {
    int lit = ClampSegments(value, segments);
    if (statusShown) {
        if (fromBottom == 0)
            return status == 1 ? spGreen : status == 2 ? spRed : spGray;
        // The status segment uses up one place, so the lit limit moves up by one but never past
        // the top.
        lit = std::min(lit + 1, segments);
    }
    return fromBottom < lit ? spLit : spUnlit;
}

int ScaledQuality(int quality, int segments) {
    return ClampSegments(std::clamp(quality, 0, 10) * segments / 10, segments);
}

}  // namespace dialogcore
