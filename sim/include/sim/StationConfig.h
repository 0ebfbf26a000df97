#pragma once
// The stand's controllers and channels as a station's config.ini describes
// them, with the device addresses the host will use. The file is only read:
// the simulator never writes into a station.
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct TSimChannelConfig {
    int index = 0;        // m of section "Controler<n>_Channel<m>"
    uint8_t adr = 1;      // key "Adr": offset from the controller's base address
    uint8_t address = 2;  // device address: base + Adr, modulo 256
    bool enabled = true;
};

struct TSimControllerConfig {
    int index = 0;              // n of section "Controler<n>"
    int comPort = 1;
    int comSpeed = 19200;
    uint8_t adress = 0;         // base address (1 for module controllers)
    bool fiveChannel = false;
    int channelNM = -1;         // module controllers: the channel carrying the feed line
    int direction = 0;
    std::vector<TSimChannelConfig> channels;

    // The feed-line channel's address, 0 when there is none.
    uint8_t NmAddress() const;
};

struct TSimStationConfig {
    std::vector<TSimControllerConfig> controllers;
    // Distinct COM ports in order of first appearance.
    std::vector<int> Ports() const;
};

// Reads the controller sections of `path` (Windows-1251 INI). Throws
// platform::EFileError when the file does not exist.
TSimStationConfig LoadStationConfig(const std::string& path);

}  // namespace sim
