#pragma once
// A stand polled by the real thread through the link library, against
// standsim on pseudo-terminals. The test's own thread is the main thread and
// drains the dispatcher while it waits.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/MainThread.h"
#include "sim/testing/StandSim.h"
#include "stand/ComTread.h"
#include "stand/Vokt.h"

namespace polltest {

// Controller 0: one five-channel device at 48 on COM1, channels at 49, 50 and
// 51 (disabled). Controller 1: one-channel modules on COM2 at 2, 3 and 4, the
// last one carrying the feed line. Short link timing so faults cost little.
inline const char* const TwoControllers =
    "[VOKT]\n"
    "TimOutRepeat=20\n"
    "CountRepeat=2\n"
    "[Controler0]\n"
    "ComPort=1\n"
    "ComSpeed=19200\n"
    "Adress=48\n"
    "5Channel=1\n"
    "[Controler0_Channel0]\n"
    "Adr=1\n"
    "[Controler0_Channel1]\n"
    "Adr=2\n"
    "[Controler0_Channel2]\n"
    "Adr=3\n"
    "Enabled=0\n"
    "[Controler1]\n"
    "ComPort=2\n"
    "ComSpeed=19200\n"
    "5Channel=0\n"
    "ChannelNM=2\n"
    "[Controler1_Channel0]\n"
    "Adr=1\n"
    "[Controler1_Channel1]\n"
    "Adr=2\n"
    "[Controler1_Channel2]\n"
    "Adr=3\n";

// The pressure the thread leaves every enabled channel at.
constexpr double CloseTrainPressure = 5.0;

class PollTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainThread().SetMainThreadHere(); }

    void TearDown() override {
        if (thread) thread->Stop();
    }

    // Writes the station, starts standsim on it and points the ports there.
    void StartSimulator(const std::string& config, const std::vector<std::string>& faults = {}) {
        sim::testing::WriteStationConfig(dir.Path(), config);
        sim = std::make_unique<sim::testing::TStandSim>(dir.Path(), faults);
        ::setenv("OVIT_COM_DIR", sim->PortsDir().c_str(), 1);
    }

    // Loads the stand from the station and starts the thread; waits for Ready.
    void StartThread() {
        ASSERT_TRUE(stand.Load(dir.Path() + "/config.ini"));
        // Every delivery reaches the subscribers, so tests can count them.
        stand.SetNotifyInterval(0);
        thread = std::make_unique<stand::TComTread>(stand, CloseTrainPressure);
        thread->Start();
        ASSERT_TRUE(Wait([&] { return thread->Ready(); }, 7000));
    }

    void StartStand(const std::string& config = TwoControllers, const std::vector<std::string>& faults = {}) {
        StartSimulator(config, faults);
        StartThread();
    }

    // Drains the dispatcher until `done` holds or the deadline passes.
    static bool Wait(const std::function<bool()>& done, int ms = 5000) {
        return platform::MainThread().WaitDraining(done, std::chrono::milliseconds(ms));
    }

    bool WaitPasses(uint64_t n) {
        const uint64_t start = thread->Passes();
        return Wait([&] { return thread->Passes() >= start + n; });
    }

    stand::TChannel& Channel(int c, int ch) { return *stand.GetChannel(c, ch); }
    stand::TController& Controller(int c) { return *stand.GetController(c); }

    static stand::TTargetRequest Target(double target, double rise = 0.3, double fall = 0.3) {
        stand::TTargetRequest r;
        r.Target = target;
        r.RiseRate = rise;
        r.FallRate = fall;
        r.NoCorrection = true;  // the codes on the line are the ones asked for
        return r;
    }

    // Members go in reverse: the thread ends (shutdown pass against a live
    // simulator) before the stand and the simulator go.
    sim::testing::TTempDir dir;
    std::unique_ptr<sim::testing::TStandSim> sim;
    stand::TVOKT stand;
    std::unique_ptr<stand::TComTread> thread;
};

}  // namespace polltest
