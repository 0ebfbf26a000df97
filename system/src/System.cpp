#include "system/System.h"

#include <chrono>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"

namespace ovsys {

namespace {

constexpr auto ReadyPoll = std::chrono::milliseconds(10);

}  // namespace

TSystem& System() {
    static TSystem system;
    return system;
}

std::string SettingsPath(bool terminalStandalone) {
    return platform::ResolvePath(terminalStandalone ? "..\\config.ini" : "config.ini");
}

bool InitSystem(TSystem& s) {
    const std::string path = SettingsPath(s.TerminalStandalone);
    s.Settings = std::make_unique<app::TVoktSettings>();
    s.Settings->Load(path);
    s.Settings->VoktEmul = s.Settings->VoktEmul || s.ForceEmulation;
    if (s.Settings->BasePressure) app::ApplyBasePressures(*s.Settings->BasePressure);

    s.Stand = std::make_unique<stand::TVOKT>();
    const bool loaded = s.Stand->Load(path);
    s.Stand->VoktEmul = s.Settings->VoktEmul;
    if (!loaded || s.Stand->PortCount() == 0) return false;

    // First subscriber: the diagnostics see each update before any window.
    s.Diagnostics = std::make_unique<algo::TDiagnosticInfo>(s.Settings.get(), s.Stand.get());
    s.Diagnostics->SetSettings(s.Settings.get());
    s.Diagnostics->Register();

    // Both threads lower their own priority below normal as they start.
    const double closePressure = s.Settings->BasePressure ? s.Settings->BasePressure->PressAfterCloseTrain() : 0.0;
    s.ComThread = std::make_unique<stand::TComTread>(*s.Stand, closePressure);
    s.ComThread->Start();
    if (s.Settings->EnableRadio) {
        radio::TUdpThreadOptions options;
        options.EnableRadio = true;
        options.RadioEmul = s.Settings->RadioEmul;
        options.VoktEmul = s.Settings->VoktEmul;
        s.RadioThread = std::make_unique<radio::TUdpThread>(*s.Stand, options);
        s.RadioThread->Start();
    }

    const uint64_t start = platform::GetTick64();
    bool inTime = true;
    for (;;) {
        // The wait runs the threads' synchronised calls: the polling thread
        // reports its ports through them before it is ready.
        platform::MainThread().DrainFor(ReadyPoll);
        inTime = platform::GetTick64() - start < uint64_t(ReadyWaitMs);
        if (s.ComThread->Ready() || !inTime) break;
    }
    return inTime;
}

void DoneSystem(TSystem& s) {
    if (s.ComThread) {
        s.ComThread->Stop();
        s.ComThread.reset();
    }
    // Whatever the setting says now: a thread that runs must end before the
    // stand it reads is freed.
    if (s.RadioThread) {
        s.RadioThread->Stop();
        s.RadioThread.reset();
    }
    // Its records go with it; it leaves the stand's subscriber list first.
    s.Diagnostics.reset();
    s.Stand.reset();
    s.Settings.reset();
}

}  // namespace ovsys
