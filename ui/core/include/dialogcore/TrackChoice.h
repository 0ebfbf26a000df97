#pragma once
// The tracks the train dialog offers for a presented train.
#include <string>
#include <vector>

namespace app { class TVoktSettings; }

namespace dialogcore {

struct TTrackItem {
    int Track = -1;
    std::string Text;  // "Путь №" and the track's name, or its number
};

// One entry per candidate, in the order given; the name comes from the
// settings' "way<direction>_<track>" section.
std::vector<TTrackItem> TrackItems(const app::TVoktSettings& settings, int direction,
                                   const std::vector<int>& candidates);

}  // namespace dialogcore
