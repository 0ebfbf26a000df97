#pragma once
// A modelled train behind one channel of the stand, in simulated time: the
// channel's regulator drives the outlet of the simulator's train, the stand's
// meters read the train's head pressure and flow as raw counts, and the head
// and tail blocks report the train's pressures and brake waves the way the
// radio link brings them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>

#include "DiagFixture.h"
#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "sim/BrakePipe.h"
#include "sim/Conversions.h"
#include "sim/Train.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace algotest {

// The polling thread's pass; the diagnostics themselves see about one update
// in 900 ms through the stand's throttling.
constexpr uint64_t kStepMs = 100;
// The radio link polls each block about once a second.
constexpr uint64_t kBlockPollMs = 1000;

class TrainScenario : public ::testing::Test {
protected:
    TrainScenario() : guard_(clock_) {
        app::ResetModeTable();
        const std::string path = dir_.Write("config.ini",
            "[Controler0]\r\nComPort=1\r\n5Channel=1\r\nAdress=0\r\n[Controler0_Channel0]\r\nAdr=1\r\n");
        EXPECT_TRUE(stand_.Load(path));
        // Five flat seconds make a reading stable.
        for (stand::TReadDevice* dev : {static_cast<stand::TReadDevice*>(&Ch().PressDevice),
                                        static_cast<stand::TReadDevice*>(&Ch().Blocks.Head),
                                        static_cast<stand::TReadDevice*>(&Ch().Blocks.Tail)})
            algotest::QuickStability(*dev);
        // The flow wanders by ten or so while the set-point correction works.
        Ch().FlowDevice.Stability.WindowStabylity = 5;
        Ch().FlowDevice.Stability.AngleStabylity = 45;
        Ch().FlowDevice.Stability.PorogStab = 20;
        // The demo station's thresholds.
        settings_.TimeStability = 0;
        settings_.FlowStendWindow = 3;
        settings_.FlowStendPorog = 100;
        settings_.FlowPorogBlow = 150;
        settings_.FlowPorogIntegrality = 100;
        diag_.Register();
    }

    stand::TChannel& Ch() { return *stand_.GetChannel(0, 0); }
    algo::TChannelDiagnostic& D() { return *diag_.FindChannel(0, 0); }
    int Mode() { return D().Mode; }
    void SetMode(int mode) { ASSERT_TRUE(diag_.SetMode(mode, 0, 0, false, false)); }
    int64_t Now() const { return int64_t(clock_.NowMs()); }

    // A new train on the channel, its pipe charged to `atm` and held there;
    // the head and tail blocks bound when asked.
    void Present(const sim::TTrainConfig& config, double atm, bool blocks = true) {
        SetMode(app::modPresented);
        train_.emplace(config, clock_.NowMs());
        train_->Fill(atm);
        pipe_.SetPressure(atm);
        D().Way.Wagons = config.wagons;
        Ch().UseBlocks = blocks ? 1 : 0;
        Ch().Blocks.Head.Address = blocks ? 1 : stand::NoBlockAddress;
        Ch().Blocks.Tail.Address = blocks ? 2 : stand::NoBlockAddress;
        SetMode(app::modFurLough);
    }

    // One pass: the regulator moves the outlet toward its set-point at its
    // rates, the train follows, the stand reads the meters, and on whole
    // seconds the radio link visits the blocks.
    void Step() {
        clock_.Advance(kStepMs);
        const stand::TItv& r = Ch().Regulator;
        pipe_.SetSetpoints(r.Target, r.RiseRate, r.FallRate);
        pipe_.Step(kStepMs, feedAtm_);
        train_->Advance(clock_.NowMs(), pipe_.Pressure());
        stand_.UpdateChannel(0, 0, sim::FlowToRaw(train_->Flow()), sim::PressureToRaw(feedAtm_),
                             sim::PressureToRaw(train_->HeadPressure()));
        if (Ch().UseBlocks && clock_.NowMs() % kBlockPollMs == 0) {
            PollBlock(0);
            PollBlock(1);
        }
    }
    // What the radio link does with one block: a valve command when one is
    // armed; a wave reset once an acknowledged report has aged, but only
    // right after a reading; otherwise a reading with the wave time the
    // block holds.
    void PollBlock(int block) {
        stand::TMi& mi = *Ch().Blocks.Block(block);
        const bool afterReading = lastWasReading_[block];
        lastWasReading_[block] = false;
        if (mi.WaveStillArmed()) {
            if (block == 1)
                train_->OpenTailValve();
            mi.ArmWave(false);
            return;
        }
        if (afterReading && mi.StendBy.IsStandBy()) {
            if (block == 0)
                train_->AckHeadWave();
            else
                train_->AckTailWave();
            mi.ResetStandBy();
            return;
        }
        lastWasReading_[block] = true;
        const std::optional<uint64_t> wave = block == 0 ? train_->HeadWave() : train_->TailWave();
        const double atm = block == 0 ? train_->HeadPressure() : train_->TailPressure();
        // A block's raw reading is a tenth of its pressure; its clock is
        // synchronised with the stand's, as the model's wave times are.
        stand_.UpdateBlock(0, 0, block, stand::TMiValues{}, wave ? int64_t(*wave) : -1, double(clock_.NowMs()),
                           atm / 10.0, 0, 1250);
    }

    void Run(int seconds) {
        for (uint64_t n = 0; n < uint64_t(seconds) * 1000 / kStepMs; ++n)
            Step();
    }
    // Runs until `done` holds or the seconds run out; the milliseconds it took.
    int64_t RunUntil(const std::function<bool()>& done, int seconds) {
        const int64_t start = Now();
        for (uint64_t n = 0; n < uint64_t(seconds) * 1000 / kStepMs && !done(); ++n)
            Step();
        return Now() - start;
    }
    int Verdicts(int code) {
        int n = 0;
        for (const algo::TDiagFlag& f : D().Flags.Items)
            n += f.Code == code;
        return n;
    }
    // A braking step and back to release, as the operator does it: the wave
    // runs from the head to the tail.
    void BrakeAndRelease() {
        SetMode(app::modBraking);
        Run(40);
        SetMode(app::modFurLough);
        Run(60);
    }
    // The integrity check: the tail valve vents and the wave runs to the head.
    void IntegrityCheck() {
        SetMode(app::modIntegrality);
        Run(30);
        SetMode(app::modFurLough);
        Run(60);
    }

    testutil::TempDir dir_;
    algotest::ProgramFolderGuard home_{dir_.Path()};  // logs go to the test's own folder
    platform::ManualClock clock_{1000000};
    platform::ScopedClock guard_;
    stand::TVOKT stand_;
    app::TVoktSettings settings_;
    algo::TDiagnosticInfo diag_{&settings_, &stand_};
    sim::TBrakePipe pipe_;
    std::optional<sim::TTrain> train_;
    bool lastWasReading_[2] = {false, false};
    double feedAtm_ = 7.75;  // the regulator never gets the pipe above it
};

inline sim::TTrainConfig Train(int wagons, double leak = 40) {
    sim::TTrainConfig c;
    c.wagons = wagons;
    c.leak = leak;
    return c;
}

}  // namespace algotest
