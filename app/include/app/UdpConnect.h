#pragma once
// The radio server's address and the network log switch, from section
// "NetConnect" of the settings file.
#include <functional>
#include <string>

namespace app {

// Where the radio server listens unless the settings say otherwise: it runs
// on the stand's own computer at most sites, so loopback is the safe default.
constexpr const char* DefaultRadioHost = "127.0.0.1";
constexpr int DefaultRadioPort = 1000;

class TUdpConnect {
public:
    std::string Host = DefaultRadioHost;
    bool SaveLog = true;
    int Port = DefaultRadioPort;
    // Log writer: receives (log kind, text); the network log is kind 2.
    std::function<void(int, const std::string&)> OnLog;

    // False when the file does not exist; missing keys keep the current values.
    bool Load(const std::string& file, const std::string& section = "NetConnect");
    void Log(const std::string& text) const;
};

}  // namespace app
