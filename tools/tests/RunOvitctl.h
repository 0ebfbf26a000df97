#pragma once
// Runs ovitctl to its end as a service engineer would, capturing its output.
#include "platform/Ini.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace tooltest {

struct RunResult {
    int code = -1;
    std::string out;
    std::string err;
};

// `workDir` receives the captured output; `comDir`, when given, becomes
// OVIT_COM_DIR so the run finds the simulator's ports.
inline RunResult RunOvitctl(const std::string& workDir, const std::string& args, const std::string& comDir = "") {
    const std::string out = workDir + "/ovitctl.out";
    const std::string err = workDir + "/ovitctl.err";
    std::string cmd = comDir.empty() ? "" : "OVIT_COM_DIR=" + comDir + " ";
    cmd += std::string(OVITCTL_PATH) + " " + args + " >" + out + " 2>" + err + " </dev/null";
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, testutil::ReadAll(out), testutil::ReadAll(err)};
}

// A copy of the demo station's settings in `folder`. Its radio port is 0 (a
// simulator takes a free one), so tests running side by side never share the
// demo's fixed port.
inline std::string CopyDemoStation(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string config = folder + "/config.ini";
    std::filesystem::copy_file(std::string(std::getenv("OVIT_SOURCE_DIR")) + "/station/config.ini", config,
                               std::filesystem::copy_options::overwrite_existing);
    platform::TIniFile(config).WriteInteger("NetConnect", "IPVoktPort", 0);
    return folder;
}

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A command line that must be refused as a usage error (exit 2) with `message`.
struct UsageCase {
    const char* args;
    const char* message;
};

// Each case run against the station in `home`, with no ports to find: it must
// end with exit 2 and say its message on standard error.
inline void ForEachUsageError(const std::string& workDir, const std::string& home,
                              const std::vector<UsageCase>& cases) {
    for (const UsageCase& c : cases) {
        const RunResult r = RunOvitctl(workDir, "--home " + home + " " + c.args, workDir);
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_TRUE(Contains(r.err, c.message)) << c.args << ": " << r.err;
    }
}

}  // namespace tooltest
