#pragma once
// One function per ovitctl command. Each returns the process exit code and
// prints its own errors in Russian; a usage error is thrown as EUsage.
#include "CommandLine.h"

#include <string>
#include <vector>

namespace ovitctl {

struct Command {
    const char* Name;
    const char* Usage;  // the line printed by "ovitctl help"
    int (*Run)(const Station& station, const std::vector<std::string>& args);
};

int CmdSettings(const Station& station, const std::vector<std::string>& args);
int CmdJournal(const Station& station, const std::vector<std::string>& args);
int CmdScan(const Station& station, const std::vector<std::string>& args);
int CmdMonitor(const Station& station, const std::vector<std::string>& args);
int CmdCalibrate(const Station& station, const std::vector<std::string>& args);
int CmdService(const Station& station, const std::vector<std::string>& args);
int CmdSelfcheck(const Station& station, const std::vector<std::string>& args);
int CmdReport(const Station& station, const std::vector<std::string>& args);
int CmdUsers(const Station& station, const std::vector<std::string>& args);

// The table of commands, in the order "help" lists them.
const std::vector<Command>& Commands();

}  // namespace ovitctl
