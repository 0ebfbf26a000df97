#pragma once
// A snapshot of the processes running on the machine (the /proc entries this
// user may read), to tell whether a program is already running.
#include <string>
#include <vector>

namespace platform {

struct TProcessEntry {
    int Pid = 0;
    std::string Name;     // the process's own name (comm), at most 15 bytes
    std::string ExePath;  // the executable's full path; empty when unreadable
    // The command line's first two words: a script's interpreter and the
    // script's path.
    std::vector<std::string> Words;
};

std::vector<TProcessEntry> RunningProcesses();

}  // namespace platform
