#include "service/TerminalStability.h"

#include <cmath>

#include "app/Vocabulary.h"
#include "stand/Channel.h"
#include "stand/Stability.h"

namespace service {

namespace {

// Shown for a figure the window does not have yet.
const char* const kNone = "—";

}  // namespace

std::vector<std::string> StabilityCaptions() {
    // Short: the group stands in the narrow left column.
    return {"Стаб.", "Отсч.", "СКО", "Тренд", "Угол°", "Размах"};
}

std::array<std::string, 2> StabilityColumns() { return {"Давл.", "Расх."}; }

std::vector<std::string> StabilityFigures(const stand::TStabylity& stability, double scale, int decimals) {
    const int n = stability.SampleCount();
    std::vector<std::string> figures;
    figures.push_back(stability.IsStable() ? "да" : "нет");
    figures.push_back(std::to_string(n) + "/" + std::to_string(stability.WindowStabylity));
    figures.push_back(n == 0 ? kNone : app::FormatFixed(stability.StdDev() * scale, decimals));
    // With fewer than two samples there is no slope: the detector's 100 is no figure.
    figures.push_back(n < 2 ? kNone : app::FormatFixed(stability.Trend() * scale, decimals));
    // The angle is the detector's own, on the device's values: the one its limit judges.
    const stand::TAngle angle = stability.Angle();
    figures.push_back(angle.Ok ? app::FormatFixed(angle.Degrees, 2) : kNone);
    figures.push_back(n == 0 ? kNone : app::FormatFixed(stability.Range() * scale, decimals));
    return figures;
}

std::vector<TStabilityRow> StabilityRows(const stand::TChannel& channel, int unit) {
    const std::vector<std::string> captions = StabilityCaptions();
    const std::vector<std::string> press =
        StabilityFigures(channel.PressDevice.Stability, app::ToDisplayUnit(unit, 1.0), 4);
    const std::vector<std::string> flow = StabilityFigures(channel.FlowDevice.Stability, 1.0, 2);
    std::vector<TStabilityRow> rows;
    for (size_t i = 0; i < captions.size(); ++i) rows.push_back({captions[i], press[i], flow[i]});
    return rows;
}

}  // namespace service
