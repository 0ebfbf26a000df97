/*
 * Reads the station's ini file into controller and channel settings and works out the line address
 * of each channel. Sections are numbered from 0 and read until one is missing, so a gap hides what
 * follows it.
 */
#include "sim/StationConfig.h"

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Ini.h"

namespace sim {

namespace {

// Keys typed as bytes keep only their low eight bits, as the host reads them.
uint8_t ReadByte(const platform::TIniFile& ini, const std::string& section, const char* key, int def) {
    // 300 becomes 44 and -1 becomes 255.
    return static_cast<uint8_t>(ini.ReadInteger(section, key, def) & 0xFF);
}

TSimChannelConfig LoadChannel(const platform::TIniFile& ini, const std::string& section, int index,
                              uint8_t base) {
    TSimChannelConfig ch;
    ch.index = index;
    ch.enabled = ini.ReadBool(section, "Enabled", true);
    ch.adr = ReadByte(ini, section, "Adr", 1);
    // The sum wraps at 256: base 1 with offset 3 gives 4, base 200 with offset 60 also gives 4.
    ch.address = static_cast<uint8_t>((base + ch.adr) & 0xFF);
    return ch;
}

TSimControllerConfig LoadController(const platform::TIniFile& ini, const std::string& section, int index) {
    TSimControllerConfig c;
    c.index = index;
    c.comPort = ReadByte(ini, section, "ComPort", 1);
    c.comSpeed = ini.ReadInteger(section, "ComSpeed", 19200);
    c.adress = ReadByte(ini, section, "Adress", 0);
    if (c.adress > 200) c.adress = 1;
    c.direction = ini.ReadInteger(section, "Direction", 0);
    c.fiveChannel = ini.ReadBool(section, "5Channel", false);
    if (c.fiveChannel) {
        c.channelNM = -1;
    } else {
        // Module controllers: every module answers at 1 + its offset.
        c.channelNM = ini.ReadInteger(section, "ChannelNM", -1);
        // Overrides what was read from the file, and must be set before the loop below, which
        // passes it on as the base of the channel addresses.
        c.adress = 1;
    }
    for (int m = 0; m < 100; ++m) {
        std::string channelSection = section + "_Channel" + std::to_string(m);
        if (!ini.SectionExists(channelSection)) break;
        c.channels.push_back(LoadChannel(ini, channelSection, m, c.adress));
    }
    return c;
}

}  // namespace

// Returns 0 when no channel is chosen or the chosen one does not exist.
uint8_t TSimControllerConfig::NmAddress() const {
    if (channelNM < 0 || channelNM >= static_cast<int>(channels.size())) return 0;
    return static_cast<uint8_t>((adress + channels[channelNM].adr) & 0xFF);
}

std::vector<int> TSimStationConfig::Ports() const {
    std::vector<int> ports;
    for (const auto& c : controllers) {
        if (std::find(ports.begin(), ports.end(), c.comPort) == ports.end()) ports.push_back(c.comPort);
    }
    return ports;
}

// A missing file throws, while a file without a Controler0 section gives a station with no
// controllers.
TSimStationConfig LoadStationConfig(const std::string& path) {
    platform::TIniFile ini(path);
    if (!ini.Exists()) throw platform::EFileError("Файл не найден: " + path);
    TSimStationConfig station;
    for (int n = 0; n < 10; ++n) {
        std::string section = "Controler" + std::to_string(n);
        if (!ini.SectionExists(section)) break;
        station.controllers.push_back(LoadController(ini, section, n));
    }
    return station;
}

}  // namespace sim
