#pragma once
// The "Стабилизация" group of the service terminal: how settled the chosen
// channel's pressure and flow are, as the test steps judge it, with the
// figures behind the verdict.
#include <array>
#include <string>
#include <vector>

namespace stand { class TChannel; class TStabylity; }

namespace service {

// One line of the group: a caption, the pressure's figure, the flow's figure.
using TStabilityRow = std::array<std::string, 3>;

// The captions of the rows, top to bottom, and of the two columns.
std::vector<std::string> StabilityCaptions();
std::array<std::string, 2> StabilityColumns();
// The rows for a channel; the pressure's figures in the display unit.
std::vector<TStabilityRow> StabilityRows(const stand::TChannel& channel, int unit);
// One column: `scale` turns the device's values into shown ones.
std::vector<std::string> StabilityFigures(const stand::TStabylity& stability, double scale, int decimals);

}  // namespace service
