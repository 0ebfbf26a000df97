#pragma once
// What a channel panel of the service terminal lists: eleven rows of
// captions and values, the last three following the "ПИД/Расх" option.
#include <array>
#include <cstdint>
#include <string>

namespace stand { class TVOKT; }

namespace service {

constexpr int PanelRowCount = 11;
using TPanelRows = std::array<std::string, PanelRowCount>;

struct TPanelView {
    int Unit = 0;              // the settings' pressure unit
    bool Filtered = true;      // "Фильт- ровать"
    bool PidView = true;       // "ПИД/Расх"
    uint64_t RashSince = 0;    // tick of the last "Pacx. сброс"
};

TPanelRows PanelCaptions(bool pidView);
// Empty rows when the channel does not exist.
TPanelRows PanelValues(const stand::TVOKT& stand, int controller, int channel, const TPanelView& view,
                       uint64_t now);
// The pressure the panel shows, in atmospheres: filtered or the last value.
double PanelPressure(const stand::TVOKT& stand, int controller, int channel, bool filtered);

}  // namespace service
