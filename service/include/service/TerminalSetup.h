#pragma once
// "Настройка контроллера" of the service terminal: the controller and channel
// lists and what choosing them shows.
#include <string>
#include <vector>

namespace stand { class TVOKT; }

namespace service {

// "[0]Контроллер 0", ... in the stand's order.
std::vector<std::string> SetupControllerItems(const stand::TVOKT& stand);
// "Канал 1", ... of one controller; none for a controller that does not exist.
std::vector<std::string> SetupChannelItems(const stand::TVOKT& stand, int controller);

struct TSetupView {
    bool HasChannel = false;  // the switch is refused without one
    bool Active = false;      // "Работать с каналом"
    std::string Port;         // "№ порта: 1"
    std::string Address;      // "Адрес: 48"
    std::string Channel;      // its number from 1
    std::string Track;        // the track it serves now
};
// channel -1: the controller alone. The address is the one the channel is
// polled at (the controller's base plus the channel's offset); without a
// channel it is the controller's base address. Empty for no controller.
TSetupView SetupView(const stand::TVOKT& stand, int controller, int channel);

}  // namespace service
