/*
 * Reads the manager connection settings from one INI section and passes log text to a callback
 * while logging is switched on.
 */
#include "app/UdpConnect.h"

#include "platform/Ini.h"
#include "platform/Paths.h"

namespace app {

bool TUdpConnect::Load(const std::string& file, const std::string& section) {
    if (!platform::FileExists(file))
        return false;
    const platform::TIniFile ini(file);
    // Each current value is the default for its own key, so an absent key keeps it.
    SaveLog = ini.ReadBool(section, "SaveLog", SaveLog);
    Host = ini.ReadString(section, "IpAddresManager", Host);
    Port = ini.ReadInteger(section, "IPVoktPort", Port);
    return true;
}

void TUdpConnect::Log(const std::string& text) const {
    if (SaveLog && OnLog)
        OnLog(2, text);
}

}  // namespace app
