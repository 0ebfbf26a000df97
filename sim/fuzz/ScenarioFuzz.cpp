// Scenario files: the text is parsed, and a scenario that parses is put on a
// small stand that then runs ten simulated seconds, so values the parser lets
// through reach the train model too.
#include <cstdint>
#include <string>

#include "sim/Scenario.h"
#include "sim/SimStand.h"
#include "sim/StationConfig.h"

namespace {

sim::TSimStationConfig SmallStation() {
    sim::TSimStationConfig station;
    for (int c = 0; c < 2; ++c) {
        sim::TSimControllerConfig controller;
        controller.index = c;
        controller.comPort = c + 1;
        for (int k = 0; k < 3; ++k) {
            sim::TSimChannelConfig channel;
            channel.index = k;
            channel.adr = uint8_t(k + 1);
            channel.address = uint8_t(k + 2);
            controller.channels.push_back(channel);
        }
        station.controllers.push_back(controller);
    }
    return station;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    sim::TScenario scenario;
    try {
        scenario = sim::ParseScenario(text, "fuzz.ini");
    } catch (const sim::EScenarioError&) {
        return 0;
    }
    static const sim::TSimStationConfig station = SmallStation();
    sim::TSimStand stand(station);
    try {
        sim::ApplyScenario(stand, scenario);
    } catch (const sim::EScenarioError&) {
        return 0;
    }
    for (uint64_t now = 0; now <= 10000; now += 1000)
        stand.Advance(now);
    return 0;
}
