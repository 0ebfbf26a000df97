/*
 * Turns SIGINT and SIGTERM into a flag that running code polls through StopSignalled.
 */
#include "platform/StopSignal.h"

#include <csignal>

namespace platform {

namespace {

// A signal handler may write a volatile sig_atomic_t; locks or allocation are not allowed there.
volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

void InstallStopSignals() {
    stopRequested = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool StopSignalled() { return stopRequested != 0; }

}  // namespace platform
