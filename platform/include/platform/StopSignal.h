#pragma once
// Ctrl+C and SIGTERM asking a command-line tool to stop in order (threads
// ended, devices left safe) instead of killing it on the spot.
namespace platform {

// From now on SIGINT and SIGTERM only set the stop request.
void InstallStopSignals();
// A stop signal arrived since InstallStopSignals.
bool StopSignalled();

}  // namespace platform
