/*
 * Makes one labelled row per candidate track, keeping the number beside the text so the choice
 * does not depend on the label.
 */
#include "dialogcore/TrackChoice.h"

#include "app/Settings.h"

namespace dialogcore {

std::vector<TTrackItem> TrackItems(const app::TVoktSettings& settings, int direction,
                                   const std::vector<int>& candidates)
{
    std::vector<TTrackItem> items;
    items.reserve(candidates.size());
    for (int track : candidates) {
        std::string name = settings.WayName(direction, track);
        // Track 7 without a configured name is offered as "Путь №7".
        if (name.empty())
            name = std::to_string(track);
        items.push_back({track, "Путь №" + name});
    }
    return items;
}

}  // namespace dialogcore
