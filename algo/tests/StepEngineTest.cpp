// The mode switch and the step engine on a real stand in simulated time.
#include "DiagFixture.h"

using namespace algo;
using algotest::DiagFixture;

namespace {

class StepEngine : public DiagFixture {
protected:
    void Load(const char* text) {
        std::string error;
        ASSERT_TRUE(D().Algoritm.LoadFromText(text, settings_, &error)) << error;
        ASSERT_TRUE(D().Algoritm.Start());
    }
    // The regulator was told something since the last call.
    bool TargetIssued() {
        const bool issued = Ch().Regulator.SendSetpoints != 0;
        Ch().Regulator.SendSetpoints = 0;
        return issued;
    }
};

TEST_F(StepEngine, RecordsFollowTheStand) {
    ASSERT_EQ(diag_.Channels.size(), 3u);
    const std::pair<int, int> pairs[] = {{0, 0}, {0, 1}, {1, 0}};
    for (size_t i = 0; i < 3; ++i) {
        const TChannelDiagnostic& d = *diag_.Channels[i];
        EXPECT_EQ(std::make_pair(int(d.ControllerIndex), int(d.ChannelIndex)), pairs[i]);
        EXPECT_EQ(d.Mode, ModeNoneByte);
        EXPECT_EQ(d.PrevMode, ModeNoneByte);
        EXPECT_EQ(d.BrakeRef, -1);
        EXPECT_EQ(d.TailRecovered, 1);
        EXPECT_EQ(d.IntegrityMark, NoTick);
    }
    // Controller 1 has one channel: the pair (1, 0) is served all the same.
    EXPECT_TRUE(diag_.SetMode(app::modLoad, 1, 0, false, false));
    EXPECT_EQ(diag_.FindChannel(1, 0)->Mode, app::modLoad);
    const std::pair<int, int> bad[] = {{-1, 0}, {2, 0}, {1, 1}, {0, 2}, {0, -1}};
    for (auto [c, n] : bad) {
        EXPECT_FALSE(diag_.SetMode(app::modLoad, c, n, false, false)) << c << "," << n;
        EXPECT_FALSE(diag_.RunSteps(c, n));
        EXPECT_FALSE(diag_.ChannelUpdate(c, n));
        EXPECT_EQ(diag_.FindChannel(c, n), nullptr);
    }
    EXPECT_FALSE(SetMode(19));  // not a mode
    // Bind again starts clean records.
    diag_.Bind(&stand_);
    EXPECT_EQ(diag_.FindChannel(1, 0)->Mode, ModeNoneByte);
}

TEST_F(StepEngine, SetModeRecordsTheSwitchAndDrivesTheRegulator) {
    Measure(5.0, 0);
    ASSERT_TRUE(SetMode(app::modFurLough));
    EXPECT_TRUE(TargetIssued());
    EXPECT_NEAR(Ch().Regulator.Target, 5.0, 1e-9);
    const int64_t t0 = int64_t(clock_.NowMs());
    clock_.Advance(500);
    D().Changed = 0;
    ASSERT_TRUE(SetMode(app::modBraking));
    EXPECT_EQ(Mode(), app::modBraking);
    EXPECT_EQ(D().PrevMode, app::modFurLough);
    EXPECT_EQ(D().ModeStartTick, t0 + 500);
    EXPECT_EQ(D().Changed, 1);
    EXPECT_NEAR(Ch().Regulator.Target, 4.3 - Ch().MoveDownError, 1e-9);  // braking is a fast drop
    // A mode that does not regulate leaves the regulator alone.
    TargetIssued();
    ASSERT_TRUE(SetMode(app::modIntegrality));
    EXPECT_FALSE(TargetIssued());
    EXPECT_EQ(D().IntegrityMark, int64_t(clock_.NowMs()));
    // The form's own targets win over the table.
    D().Way.Mode(app::modLoad).Target = 4.8;
    ASSERT_TRUE(SetMode(app::modLoad));
    EXPECT_NEAR(Ch().Regulator.Target, 4.8, 1e-9);
    // Leaving the integrity check marks its end, for late waves.
    EXPECT_EQ(D().IntegrityMark, int64_t(clock_.NowMs()));
    // A presented train is a clean record and the output goes to its threshold.
    settings_.VexPorog = 0.7;
    D().DensityGo.Add(40);
    D().Flags.RaiseFlag(vcNarrowing, "");
    D().Feeling.WaveUp.Count = 1;
    ASSERT_TRUE(SetMode(app::modPresented));
    EXPECT_TRUE(D().DensityGo.Empty());
    EXPECT_TRUE(D().Flags.Items.empty());
    EXPECT_FALSE(D().Feeling.WaveUp.Known());
    EXPECT_NEAR(Ch().Regulator.Output, 0.7, 1e-9);
}

TEST_F(StepEngine, LeavingTheDensityCheckNeverIssuesATarget) {
    for (int mode = app::modNone; mode <= app::modLoadSlowFurlough; ++mode) {
        ASSERT_TRUE(SetMode(app::modFurLough));
        ASSERT_TRUE(SetMode(app::modDensity));
        TargetIssued();
        ASSERT_TRUE(SetMode(mode));
        EXPECT_FALSE(TargetIssued()) << "mode " << mode;
        EXPECT_EQ(Mode(), mode < 0 ? ModeNoneByte : mode);
    }
    // From anywhere else the same switch does drive the regulator.
    ASSERT_TRUE(SetMode(app::modFurLough));
    TargetIssued();
    ASSERT_TRUE(SetMode(app::modBraking));
    EXPECT_TRUE(TargetIssued());
}

TEST_F(StepEngine, StepsAdvanceAndTheChannelReturns) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Load("# charge, then brake\r\n"
         "modLoad;30;2;WaintTime\r\n"
         "modBraking;30;3;WaintTime\r\n");
    EXPECT_EQ(D().Algoritm.State, asStarted);
    Measure(5.0, 0);  // the engine applies the first step
    EXPECT_EQ(D().Algoritm.State, asRunning);
    EXPECT_EQ(Mode(), app::modLoad);
    EXPECT_EQ(D().PrevMode, app::modFurLough);
    Hold(2, 5.0, 0);
    EXPECT_EQ(Mode(), app::modLoad);   // 2 s is not more than 2 s
    EXPECT_TRUE(diag_.ChannelUpdate(0, 0));
    EXPECT_EQ(Mode(), app::modBraking);
    EXPECT_EQ(D().Algoritm.StepIndex, 1);
    EXPECT_EQ(D().PrevMode, app::modFurLough);  // kept while the steps run
    Hold(4, 4.3, 0);
    EXPECT_EQ(Mode(), app::modBraking);  // 3 s is not more than 3 s
    Measure(4.3, 0);
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_EQ(D().Algoritm.StepCount(), 0);
    EXPECT_EQ(D().Algoritm.State, asIdle);
}

TEST_F(StepEngine, AnyGroupMovesOnAllConditionsOfAGroupMustHold) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    // The first group can never hold (the pressure is far from the target);
    // the second holds once the pressure has settled.
    Load("modBraking;60;1;(WaintTime,CurrentPress)(PreessStab)\r\nmodLoad;60;0;WaintTime\r\n");
    Hold(3, 2.0, 0);
    EXPECT_EQ(Mode(), app::modBraking);  // not yet stable: five samples needed
    // A fresh device's first sample reaches the stability window as "no
    // reading"; the seventh second pushes it out.
    Hold(3, 2.0, 0);
    EXPECT_EQ(Mode(), app::modBraking);
    Hold(1, 2.0, 0);
    EXPECT_EQ(Mode(), app::modLoad);
}

TEST_F(StepEngine, ATimedOutStepReturnsTheChannelOnce) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    // On a channel without blocks this step can only time out.
    Load("modIntegrality;5;0;EndStandBy\r\nmodLoad;5;0;WaintTime\r\n");
    Ch().Blocks.Tail.StendBy.Update(5000);
    Hold(6, 5.0, 0);
    EXPECT_EQ(Mode(), app::modIntegrality);
    Measure(5.0, 0);  // 6 s after the start: more than 5
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_EQ(D().Algoritm.State, asTimedOut);
    EXPECT_EQ(D().Algoritm.StepCount(), 2);  // kept for the form to report
    EXPECT_FALSE(D().Algoritm.IsRunning());
    // Nobody cleared it: the next pass does, and the channel stays released.
    Measure(5.0, 0);
    EXPECT_EQ(D().Algoritm.StepCount(), 0);
    EXPECT_EQ(D().Algoritm.State, asIdle);
    EXPECT_EQ(Mode(), app::modFurLough);
}

TEST_F(StepEngine, BlockConditionsHoldOnlyWithBlocks) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    UseBlocks();
    Load("modIntegrality;60;0;HeadStandBy\r\nmodFurLough;60;0;WaintTime\r\n");
    Hold(3, 5.0, 0, 5.0, 5.0);
    EXPECT_EQ(Mode(), app::modIntegrality);
    Block(0, 5.0, 123456);  // the wave reached the head
    Measure(5.0, 0);
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_EQ(D().Algoritm.StepIndex, 1);
}

TEST_F(StepEngine, AStoppedAlgorithmIsClearedAndTheChannelReturns) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Load("modBraking;60;0;WaintTime\r\n");
    Measure(4.3, 0);
    EXPECT_EQ(Mode(), app::modBraking);
    D().Algoritm.State = asStopped;  // what the service terminal does
    Measure(4.3, 0);
    EXPECT_EQ(D().Algoritm.StepCount(), 0);
    EXPECT_EQ(Mode(), app::modFurLough);
}

TEST(TrainLength, AxleBoundaries) {
    struct Case {
        int wagons;
        int64_t waitMs;
        double tolerance;
    };
    const Case cases[] = {
        {0, 65000, 0.31}, {74, 65000, 0.31},    // 296 axles
        {75, 78000, 0.51}, {99, 78000, 0.51},   // 300 and 396 (399 axles / 4)
        {100, 104000, 0.71}, {250, 104000, 0.71},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TailWaitMs(c.wagons), c.waitMs) << c.wagons;
        EXPECT_DOUBLE_EQ(TailTolerance(c.wagons), c.tolerance) << c.wagons;
    }
}

TEST_F(StepEngine, TailConditionsUseTheTrainLength) {
    UseBlocks();
    struct Case {
        int wagons;
        int secondsUntilDone;
        double tailOff;  // tail distance from the target that must hold
    };
    const Case cases[] = {{99, 78, 0.50}, {100, 104, 0.70}};
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMode(app::modFurLough));
        D().Way.Wagons = c.wagons;
        // The tail never rises: only the time limit of the train ends the step.
        Load("modArrow;300;0;EndPressByTime\r\n");
        Hold(c.secondsUntilDone, 5.0, 0, 5.0, 3.0);
        EXPECT_EQ(Mode(), app::modArrow) << c.wagons;
        Hold(2, 5.0, 0, 5.0, 3.0);
        EXPECT_EQ(Mode(), app::modFurLough) << c.wagons;
        // Tolerance of the tail against the target of the current mode.
        Load("modArrow;300;0;CurrentPressEndMi\r\n");
        Hold(2, 5.0, 0, 5.0, 5.0 - c.tailOff - 0.02);
        EXPECT_EQ(Mode(), app::modArrow) << c.wagons;
        Hold(2, 5.0, 0, 5.0, 5.0 - c.tailOff);
        EXPECT_EQ(Mode(), app::modFurLough) << c.wagons;
    }
}

TEST_F(StepEngine, FlowSurgeCondition) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    settings_.FlowStendPorog = 100;
    Load("modLoad;60;0;FlowStandBy\r\n");
    Hold(5, 5.0, 200);
    EXPECT_EQ(Mode(), app::modLoad);
    Hold(1, 5.0, 290);  // not more than 100 above the flow of 3 s ago
    EXPECT_EQ(Mode(), app::modLoad);
    Hold(1, 5.0, 320);
    EXPECT_EQ(Mode(), app::modFurLough);
}

}  // namespace
