// Start and stop of the core against the simulator: ready within the wait,
// no ports at all, a broken settings file, radio off, the stand-alone
// terminal's settings path, and stops that are always safe and bounded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "sim/testing/StandSim.h"
#include "system/System.h"
#include "testutil/TempDir.h"

namespace {

std::string Station(int radioPort, bool radio, bool firstController = true) {
    std::string text = "[VOKT]\nEnableRadio=" + std::string(radio ? "1" : "0") + "\n";
    if (firstController) text += "[Controler0]\nComPort=212\nAdress=48\n5Channel=1\n[Controler0_Channel0]\nAdr=1\nWay=1\n";
    text += "[Controler1]\nComPort=213\nAdress=16\n5Channel=1\n[Controler1_Channel0]\nAdr=1\nWay=2\n";
    text += "[NetConnect]\nIpAddresManager=127.0.0.1\nIPVoktPort=" + std::to_string(radioPort) + "\n";
    return text;
}

class SystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainThread().SetMainThreadHere();
        platform::SetProgramFolder(dir_.Path());
        ::setenv("OVIT_COM_DIR", dir_.File("no-ports").c_str(), 1);
    }
    void TearDown() override {
        ovsys::DoneSystem(system_);
        ::unsetenv("OVIT_COM_DIR");
        platform::SetProgramFolder("");
    }

    // The simulator on the station; the settings then name its radio port.
    void StartSimulator(bool radio) {
        sim::testing::WriteStationConfig(dir_.Path(), Station(0, radio));
        sim_ = std::make_unique<sim::testing::TStandSim>(dir_.Path());
        const std::string answer = sim_->Control("radio port");
        ASSERT_EQ(answer.rfind("ok port=", 0), 0u) << answer;
        sim::testing::WriteStationConfig(dir_.Path(), Station(std::stoi(answer.substr(8)), radio));
        ::setenv("OVIT_COM_DIR", sim_->PortsDir().c_str(), 1);
    }

    void ExpectEmpty() {
        EXPECT_FALSE(system_.Settings);
        EXPECT_FALSE(system_.Stand);
        EXPECT_FALSE(system_.ComThread);
        EXPECT_FALSE(system_.RadioThread);
    }

    testutil::TempDir dir_;
    std::unique_ptr<sim::testing::TStandSim> sim_;
    ovsys::TSystem system_;
};

TEST_F(SystemTest, ReadyAgainstTheSimulatorAndStopsWithTheShutdownPass) {
    StartSimulator(true);
    const uint64_t start = platform::GetTick64();
    ASSERT_TRUE(ovsys::InitSystem(system_));
    EXPECT_LT(platform::GetTick64() - start, uint64_t(ovsys::ReadyWaitMs));
    ASSERT_TRUE(system_.ComThread && system_.ComThread->Ready());
    ASSERT_TRUE(system_.RadioThread);
    EXPECT_FALSE(system_.ComThread->Ended());

    // The radio link is up: the server is asked to forget old bindings first.
    ASSERT_TRUE(platform::MainThread().WaitDraining(
        [&] { return system_.Stand->OffAllMiPending == 0 && system_.Stand->BlockListsKnown(); },
        std::chrono::milliseconds(8000)));

    // The radio server stops answering and the radio thread waits for a
    // reply: the stop still ends within about one receive time-out.
    ASSERT_EQ(sim_->Control("radio fault silence"), "ok");
    const auto requests = [&] {
        const std::string stats = sim_->Control("radio stats");
        return std::stoi(stats.substr(stats.find("requests=") + 9));
    };
    const int asked = requests();
    system_.Stand->GetChannel(0, 0)->UseBlocks = 1;
    system_.Stand->GetChannel(0, 0)->Blocks.Tail.Address = 2;
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return requests() > asked; },
                                                    std::chrono::milliseconds(5000)));
    ASSERT_EQ(sim_->Control("reset all"), "ok");
    const uint64_t stop = platform::GetTick64();
    ovsys::DoneSystem(system_);
    EXPECT_LT(platform::GetTick64() - stop, 3500u);
    ExpectEmpty();
    // The shutdown pass left the enabled channels at the base pressure.
    EXPECT_NE(sim_->Stats("49").at("cmd20"), "0");
    EXPECT_NE(sim_->Stats("17").at("cmd20"), "0");

    ovsys::DoneSystem(system_);
    ExpectEmpty();
}

TEST_F(SystemTest, IntegrityCheckOpensTheTailValveAndMeasuresTheWaveUp) {
    StartSimulator(true);
    ASSERT_EQ(sim_->Control("set 49 pressure 5.0"), "ok");
    ASSERT_TRUE(ovsys::InitSystem(system_));
    ASSERT_TRUE(system_.Diagnostics);
    stand::TChannel& ch = *system_.Stand->GetChannel(0, 0);
    ch.Active = 1;
    ch.UseBlocks = 1;
    ch.Blocks.Head.Address = 1;
    ch.Blocks.Tail.Address = 2;
    ch.Way = 1;
    ch.Blocks.AssignBlocks();
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return ch.Blocks.BlockState == stand::bsBound; },
                                                    std::chrono::milliseconds(8000)));

    algo::TChannelDiagnostic* d = system_.Diagnostics->FindChannel(0, 0);
    ASSERT_NE(d, nullptr);
    d->Way.Wagons = 60;
    ASSERT_TRUE(system_.Diagnostics->SetMode(app::modIntegrality, 0, 0, false, false));
    // The diagnostics arm the tail's valve, the radio thread sends VALVE, the
    // simulator's wave reaches the tail at once and the head 3 s later.
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return d->Feeling.WaveUp.Count > 0; },
                                                    std::chrono::milliseconds(15000)));
    EXPECT_NEAR(d->Feeling.WaveUp.Speed, 60 * 14.0 / 3.0, 5.0);
    EXPECT_NE(sim_->Control("radio stats").find("VALVE=1"), std::string::npos);
}

// Watches channel (0, 0) right after the diagnostics in each subscriber
// round: rounds whose flow reading was lost, and the readings of the round
// that brought the first density result.
struct TDensityWatch {
    TDensityWatch(stand::TVOKT* stand, const algo::TChannelDiagnostic* record) : Stand(stand), Record(record) {
        Stand->AddChannelSubscriber(&Round, this);
    }
    ~TDensityWatch() { Stand->RemoveChannelSubscriber(&Round, this); }
    TDensityWatch(const TDensityWatch&) = delete;
    TDensityWatch& operator=(const TDensityWatch&) = delete;

    stand::TVOKT* Stand;
    const algo::TChannelDiagnostic* Record;
    int Lost = 0;
    double Flow = app::NoValue;
    double Press = app::NoValue;
    static bool Round(void* self, int c, int ch) {
        auto* w = static_cast<TDensityWatch*>(self);
        if (c != 0 || ch != 0) return true;
        const stand::TChannel& channel = *w->Stand->GetChannel(0, 0);
        if (app::IsNoValue(channel.FlowDevice.Filtered())) ++w->Lost;
        if (!w->Record->DensityGo.Empty() && app::IsNoValue(w->Flow)) {
            w->Flow = channel.FlowDevice.Filtered();
            w->Press = channel.PressDevice.Filtered();
        }
        return true;
    }
};

TEST_F(SystemTest, AFlowmeterThatGoesSilentInReleaseGivesNoDensityResult) {
    // A released train with its integrity known, long enough in release for
    // the density estimate: its channel's device stops answering. The
    // estimate must not turn the lost flow into "more than 90 s".
    StartSimulator(false);
    ASSERT_TRUE(ovsys::InitSystem(system_));
    system_.Settings->CalcDensityOk = true;
    stand::TChannel& ch = *system_.Stand->GetChannel(0, 0);
    ch.Active = 1;
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return !app::IsNoValue(ch.FlowDevice.Filtered()); },
                                                    std::chrono::milliseconds(5000)));
    algo::TChannelDiagnostic* d = system_.Diagnostics->FindChannel(0, 0);
    ASSERT_NE(d, nullptr);
    d->Integrity.Set();
    ASSERT_TRUE(system_.Diagnostics->SetMode(app::modFurLough, 0, 0, false, false));
    TDensityWatch watch(system_.Stand.get(), d);

    ASSERT_EQ(sim_->Control("fault 49 silence"), "ok");
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return watch.Lost >= 1; },
                                                    std::chrono::milliseconds(8000)));
    // Seven minutes in release as far as the diagnostics can tell.
    d->ModeStartTick = int64_t(platform::GetTick64()) - 430000;
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return watch.Lost >= 4; },
                                                    std::chrono::milliseconds(10000)));
    EXPECT_TRUE(d->DensityGo.Empty());
    EXPECT_TRUE(d->DensityBreak.Empty());
    EXPECT_EQ(d->Changed, 0);
    EXPECT_GT(ch.LinkErrors, 0);

    // The device answers again: once flow and pressure count as settled
    // (any three real readings here: the modelled pipe still creeps) the
    // estimate comes from the real flow.
    for (stand::TReadDevice* dev : {&ch.FlowDevice, &ch.PressDevice}) {
        dev->Stability.WindowStabylity = 3;
        dev->Stability.AngleStabylity = 90.0;
        dev->Stability.PorogStab = 1000.0;
    }
    ASSERT_EQ(sim_->Control("clear 49"), "ok");
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return !d->DensityGo.Empty(); },
                                                    std::chrono::milliseconds(10000)));
    ASSERT_FALSE(app::IsNoValue(watch.Flow));
    EXPECT_EQ(d->DensityGo.Values[0].Seconds, algo::DensityEstimate(watch.Press, watch.Flow, false));
}

TEST_F(SystemTest, AllPortsAbsentStillStarts) {
    sim::testing::WriteStationConfig(dir_.Path(), Station(1, false));
    ASSERT_TRUE(ovsys::InitSystem(system_));
    ASSERT_TRUE(system_.ComThread);
    EXPECT_TRUE(system_.ComThread->Ended());
    EXPECT_FALSE(system_.RadioThread);  // radio off
    ovsys::DoneSystem(system_);
    ExpectEmpty();
}

TEST_F(SystemTest, FailedStartsLeaveNoThreadAndStopSafely) {
    struct TCase {
        const char* name;
        bool writeFile;
        bool firstController;
    };
    for (const TCase& c : {TCase{"no settings file", false, true}, TCase{"first controller missing", true, false}}) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(dir_.File("config.ini"));
        if (c.writeFile) sim::testing::WriteStationConfig(dir_.Path(), Station(1, true, c.firstController));
        EXPECT_FALSE(ovsys::InitSystem(system_));
        EXPECT_TRUE(system_.Settings && system_.Stand);
        EXPECT_FALSE(system_.ComThread);
        EXPECT_FALSE(system_.RadioThread);
        ovsys::DoneSystem(system_);
        ovsys::DoneSystem(system_);
        ExpectEmpty();
    }
}

TEST_F(SystemTest, StandaloneTerminalReadsTheSettingsOneFolderUp) {
    sim::testing::WriteStationConfig(dir_.Path(), Station(1, false));
    std::filesystem::create_directory(dir_.File("terminal"));
    platform::SetProgramFolder(dir_.File("terminal"));
    EXPECT_FALSE(ovsys::InitSystem(system_));
    ovsys::DoneSystem(system_);

    system_.TerminalStandalone = true;
    EXPECT_EQ(std::filesystem::weakly_canonical(ovsys::SettingsPath(true)),
              std::filesystem::weakly_canonical(dir_.File("config.ini")));
    ASSERT_TRUE(ovsys::InitSystem(system_));
    EXPECT_EQ(system_.Stand->ControllerCount(), 2);
    // A second start after a stop makes fresh objects.
    ovsys::DoneSystem(system_);
    ASSERT_TRUE(ovsys::InitSystem(system_));
    EXPECT_EQ(system_.Stand->ControllerCount(), 2);
}

}  // namespace
