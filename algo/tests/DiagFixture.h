#pragma once
// A small stand in simulated time with the diagnostics engine subscribed to
// it: controller 0 with two channels, controller 1 with one. Measurements go
// in through the stand's own update calls, one a second.
#include <gtest/gtest.h>

#include <string>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace algotest {

// The flow meter reads at least 150 before correction; this curve makes the
// channel read the plain flow, so a test can ask for any flow from 0 up.
inline void PlainFlow(stand::TChannel& ch) {
    curves::TCurveList list;
    list.Add(curves::TCurve{0.0, {-150.0, 1.0}});
    ch.FlowDevice.Correlator.SetCurves(list);
}

// Five flat samples make a reading stable.
inline void QuickStability(stand::TReadDevice& dev) {
    dev.Stability.WindowStabylity = 5;
    dev.Stability.AngleStabylity = 1.0;
    dev.Stability.PorogStab = 0.05;
}

// Makes a test's folder the program folder (logs go there) and puts the old
// one back at the end.
class ProgramFolderGuard {
public:
    explicit ProgramFolderGuard(const std::string& folder) : saved_(platform::ProgramFolder()) {
        platform::SetProgramFolder(folder);
    }
    ~ProgramFolderGuard() { platform::SetProgramFolder(saved_); }
    ProgramFolderGuard(const ProgramFolderGuard&) = delete;
    ProgramFolderGuard& operator=(const ProgramFolderGuard&) = delete;

private:
    std::string saved_;
};

inline double FlowRaw(double flow) { return 825.552 + flow * 3302.208 / 2850.0; }

class DiagFixture : public ::testing::Test {
protected:
    DiagFixture() : guard_(clock_) {
        app::ResetModeTable();
        const std::string path = dir_.Write("config.ini",
            "[Controler0]\r\nComPort=2\r\n5Channel=1\r\nAdress=0\r\n"
            "[Controler0_Channel0]\r\nAdr=1\r\n[Controler0_Channel1]\r\nAdr=2\r\n"
            "[Controler1]\r\nComPort=3\r\nAdress=0\r\n[Controler1_Channel0]\r\nAdr=1\r\n");
        EXPECT_TRUE(stand_.Load(path));
        for (int c = 0; c < stand_.ControllerCount(); ++c)
            for (int n = 0; n < stand_.GetController(c)->ChannelCount(); ++n) {
                stand::TChannel& ch = *stand_.GetChannel(c, n);
                PlainFlow(ch);
                for (stand::TReadDevice* dev : {static_cast<stand::TReadDevice*>(&ch.PressDevice),
                                                static_cast<stand::TReadDevice*>(&ch.FlowDevice),
                                                static_cast<stand::TReadDevice*>(&ch.Blocks.Head),
                                                static_cast<stand::TReadDevice*>(&ch.Blocks.Tail)})
                    QuickStability(*dev);
            }
        settings_.TimeStability = 0;
        settings_.FlowStendWindow = 3;
        diag_.Register();
    }

    stand::TChannel& Ch() { return *stand_.GetChannel(0, 0); }
    algo::TChannelDiagnostic& D() { return *diag_.FindChannel(0, 0); }
    int Mode() { return D().Mode; }
    bool SetMode(int mode) { return diag_.SetMode(mode, 0, 0, false, false); }

    // Turns the train's blocks on: head and tail bound.
    void UseBlocks() {
        Ch().UseBlocks = 1;
        Ch().Blocks.Head.Address = 1;
        Ch().Blocks.Tail.Address = 2;
    }
    // A block reading (block 0 head, 1 tail) with a wave time (-1 = none).
    void Block(int block, double pressure, int64_t waveTime = -1) {
        stand_.UpdateBlock(0, 0, block, stand::TMiValues{}, waveTime, -1, pressure / 10.0, 0, 1250);
    }
    // One measurement of channel (0, 0), then a second passes.
    void Measure(double pressure, double flow) {
        stand_.UpdateChannel(0, 0, FlowRaw(flow), stand::PressureToRaw(6.0), stand::PressureToRaw(pressure));
        clock_.Advance(1000);
    }
    // Measurements for a number of seconds; the tail and head blocks follow
    // when given (>= 0).
    void Hold(int seconds, double pressure, double flow, double head = -1, double tail = -1) {
        for (int i = 0; i < seconds; ++i) {
            if (head >= 0)
                Block(0, head, Ch().Blocks.Head.StendBy.WaveTime);
            if (tail >= 0)
                Block(1, tail, Ch().Blocks.Tail.StendBy.WaveTime);
            Measure(pressure, flow);
        }
    }

    testutil::TempDir dir_;
    ProgramFolderGuard home_{dir_.Path()};  // logs go to the test's own folder
    platform::ManualClock clock_{1000000};
    platform::ScopedClock guard_;
    stand::TVOKT stand_;
    app::TVoktSettings settings_;
    algo::TDiagnosticInfo diag_{&settings_, &stand_};
};

}  // namespace algotest
