#pragma once
// The discharge dialog's lists and its command. Every row remembers the
// controller and channel it stands for, so the command reaches the channel
// shown whatever order the controllers are configured in.
#include <string>
#include <string_view>
#include <vector>

#include "stand/Channel.h"

namespace app { class TVoktSettings; }
namespace stand { class TVOKT; }

namespace dialogcore {

struct TControllerItem {
    int Controller = -1;
    std::string Text;  // "Контроллер" and the controller index
};

struct TChannelItem {
    int Controller = -1;
    int Channel = -1;
    std::string Text;  // "Пути: " and the channel's tracks joined with ","
};

// The names of the settings' directions, in their order.
std::vector<std::string> DirectionNames(const app::TVoktSettings& settings);
// The controllers whose direction is the one at `position` in the settings'
// list (matched by its index, as the stand's sections name it).
std::vector<TControllerItem> ControllerItems(const app::TVoktSettings& settings,
                                             const stand::TVOKT& stand, int position);
std::vector<TChannelItem> ChannelItems(const stand::TVOKT& stand, int controller);

// The rate as the rate field shows it (decimal comma).
std::string RateText(double rate);

// The regulator command: a fast drop to the typed target (an integer, 0 when
// it does not read) at the typed rate (`tempDown` when it does not read),
// nothing rising, correction switched as usual.
stand::TTargetRequest DischargeRequest(std::string_view target, std::string_view rate, double tempDown);

// Sends the request to (controller, channel); false when the stand has no
// such channel.
bool Discharge(stand::TVOKT& stand, int controller, int channel, const stand::TTargetRequest& request);

// The question asked before a channel with a train on it is discharged.
std::string DischargeQuestion(const TChannelItem& item);

}  // namespace dialogcore
