#pragma once
#include "sim/StationConfig.h"

namespace simtest {

// One five-channel controller (base 10, channels at 11 and 12) on com1 and
// one module controller (channels at 3 and 6, feed line on the second) on com2.
inline sim::TSimStationConfig TwoControllers() {
    sim::TSimStationConfig station;
    sim::TSimControllerConfig five;
    five.index = 0;
    five.comPort = 1;
    five.adress = 10;
    five.fiveChannel = true;
    five.channels = {{0, 1, 11, true}, {1, 2, 12, true}};
    sim::TSimControllerConfig module;
    module.index = 1;
    module.comPort = 2;
    module.adress = 1;
    module.channelNM = 1;
    module.channels = {{0, 2, 3, true}, {1, 5, 6, true}};
    station.controllers = {five, module};
    return station;
}

}  // namespace simtest
