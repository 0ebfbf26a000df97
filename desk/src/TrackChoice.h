#pragma once
// Asks the operator for the track of the train being presented.
#include <QString>
#include <optional>
#include <vector>

class QWidget;

namespace desk {

struct TTrackItem {
    int Track = -1;
    QString Name;
};

// The chosen track, or none when the operator cancelled.
std::optional<int> ChooseTrack(QWidget* parent, const std::vector<TTrackItem>& tracks);

}  // namespace desk
