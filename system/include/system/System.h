#pragma once
// Start and stop of the whole core: the settings, the stand, the diagnostics
// engine and the polling and radio threads, created in that order and freed
// in the reverse one. Main thread only; while they wait, both keep running
// the threads' synchronised calls.
#include <memory>
#include <string>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "radio/UdpThread.h"
#include "stand/ComTread.h"
#include "stand/Vokt.h"

namespace ovsys {

// The process-wide objects. Empty until InitSystem and after DoneSystem.
struct TSystem {
    std::unique_ptr<app::TVoktSettings> Settings;
    std::unique_ptr<stand::TVOKT> Stand;
    std::unique_ptr<algo::TDiagnosticInfo> Diagnostics;
    std::unique_ptr<stand::TComTread> ComThread;
    std::unique_ptr<radio::TUdpThread> RadioThread;
    // The service terminal runs on its own: the settings sit one folder up.
    bool TerminalStandalone = false;
    // Run the stand emulated whatever the settings say (tools without ports).
    bool ForceEmulation = false;
};

// The instance the program and its tools use.
TSystem& System();

// Waits for the polling thread's first port pass at most this long.
constexpr int ReadyWaitMs = 7000;

// "config.ini" in the program folder, or in the folder above it for the
// stand-alone service terminal.
std::string SettingsPath(bool terminalStandalone);

// True when the stand is up and the polling thread was ready within the
// wait. False without a settings file, when a controller fails to load, when
// there is no controller (no thread is started then), or on time-out (the
// threads keep running until DoneSystem).
bool InitSystem(TSystem& system);

// Stops the threads (the polling thread's shutdown pass completes) and frees
// everything InitSystem made. Safe after a failed start and twice.
void DoneSystem(TSystem& system);

}  // namespace ovsys
