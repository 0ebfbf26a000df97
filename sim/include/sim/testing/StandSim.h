#pragma once
// Test support: starts standsim on a station folder with its own ports folder
// and control socket in a fresh temporary folder, waits for its ready line,
// and stops it (SIGTERM, bounded wait) and removes the folder at the end.
//
//   sim::testing::TTempDir dir;
//   sim::testing::WriteStationConfig(dir.Path(), "[Controler0]\nComPort=1\n...");
//   sim::testing::TStandSim standsim(dir.Path());
//   setenv("OVIT_COM_DIR", standsim.PortsDir().c_str(), 1);
//   standsim.Control("fault 3 silence");
//   auto stats = standsim.Stats("3");   // stats["cmd25"] == "12"...
//   standsim.WaitStats("3", [](auto& s) { return s.at("cmd20") != "0"; });
#include "testutil/TempDir.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class TChildProcess;
}

namespace sim::testing {

// A temporary folder removed with everything in it (the tests' shared helper).
using TTempDir = testutil::TempDir;

// Writes `utf8Text` as `dir`/config.ini the way stations keep it: Windows-1251
// with CR LF line ends.
void WriteStationConfig(const std::string& dir, const std::string& utf8Text);

// The standsim program: $OVIT_STANDSIM when set, else the one built with this tree.
std::string StandSimPath();

class TStandSim {
public:
    // Starts standsim on `stationDir` (holding config.ini). `faults` are
    // passed as --fault options ("3 silence"). Throws std::runtime_error when
    // it does not report ready within 10 s. A `scenario` file puts trains on
    // the channels (--scenario).
    explicit TStandSim(const std::string& stationDir, const std::vector<std::string>& faults = {},
                       const std::string& scenario = {});
    ~TStandSim();
    TStandSim(const TStandSim&) = delete;
    TStandSim& operator=(const TStandSim&) = delete;

    // The folder to put into OVIT_COM_DIR, and the path of port n in it.
    const std::string& PortsDir() const { return portsDir_; }
    std::string PortPath(int n) const;
    // Port names of the ready line ("com1", "com2").
    const std::vector<std::string>& Ports() const { return ports_; }
    const std::string& ControlPath() const { return controlPath_; }

    // Sends one control line, returns the answer line ("" when none came in 5 s).
    std::string Control(const std::string& line);
    // "stats TARGET" as key=value pairs (the leading "ok" under key "result").
    std::map<std::string, std::string> Stats(const std::string& target);
    using TStats = std::map<std::string, std::string>;
    // Asks "stats TARGET" until `done` holds for the answer or `timeoutMs`
    // passes; returns the last answer (check it with `done` again).
    TStats WaitStats(const std::string& target, const std::function<bool(const TStats&)>& done,
                     int timeoutMs = 5000);

    // SIGTERM and wait; the exit status (0 for a clean stop).
    int Stop();
    bool Running();

private:
    TTempDir work_;
    std::string portsDir_;
    std::string controlPath_;
    std::vector<std::string> ports_;
    std::unique_ptr<platform::TChildProcess> process_;
};

}  // namespace sim::testing
