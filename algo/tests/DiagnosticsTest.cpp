// Diagnostics scenarios in simulated time: density, brake waves, the
// sensitive brake, narrowing and the automatic transitions.
#include "DiagFixture.h"

#include "app/Log.h"
#include "platform/Paths.h"

#include <fstream>
#include <sstream>

using namespace algo;
using algotest::DiagFixture;

namespace {

class Diagnostics : public DiagFixture {
protected:
    // Runs until the channel leaves the mode or the seconds run out.
    int RunWhile(int mode, int seconds, double pressure, double flow) {
        int n = 0;
        for (; n < seconds && Mode() == mode; ++n)
            Measure(pressure, flow);
        return n;
    }
    // Both wave reports: the head's, then the tail's.
    void Waves(double pressure, int64_t head, int64_t tail) {
        Block(0, pressure, head);
        Block(1, pressure, tail);
        Measure(pressure, 0);
    }
    static std::string SystemLog() {
        std::ifstream log(platform::JoinPath(app::LogFolder(), app::LogFileName(app::logSystem)));
        std::stringstream text;
        text << log.rdbuf();
        return text.str();
    }
    int Verdicts(int code) {
        int n = 0;
        for (const TDiagFlag& f : D().Flags.Items)
            n += f.Code == code;
        return n;
    }
};

TEST_F(Diagnostics, DensityCheck) {
    struct Case {
        int from;
        double pressure;
        double flow;
        int32_t seconds;
        bool braking;
    };
    const Case cases[] = {
        {app::modFurLough, 5.0, 1200, 25, false},
        {app::modFurLough, 5.0, 60, 91, false},     // shown as more than 90
        {app::modBraking, 4.3, 1200, 25, true},
        {app::modSlowFurlough, 3.2, 1200, 20, false},  // 400 at 3.2 atm
        {app::modFurLough, 5.0, 0, 91, false},      // no flow at all
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMode(app::modPresented));
        ASSERT_TRUE(SetMode(c.from));
        Measure(c.pressure, c.flow);
        ASSERT_TRUE(SetMode(app::modDensity));
        RunWhile(app::modDensity, 120, c.pressure, c.flow);
        EXPECT_EQ(Mode(), c.from) << c.flow;
        const TDensity& got = c.braking ? D().DensityBreak : D().DensityGo;
        const TDensity& other = c.braking ? D().DensityGo : D().DensityBreak;
        ASSERT_EQ(got.Values.size(), 1u) << c.flow;
        EXPECT_EQ(got.Values.back().Seconds, c.seconds) << c.flow;
        EXPECT_EQ(got.Fresh, 1);
        EXPECT_TRUE(other.Empty());
    }
}

TEST(DensityEstimate, BoundedAndRounded) {
    struct Case {
        double pressure;
        double flow;
        bool slow;
        int32_t seconds;
    };
    const Case cases[] = {
        {5.0, 1200, false, 25},
        {5.0, 2400, false, 12},            // 12.5: halves to even
        {5.0, 800, false, 38},             // 37.5
        {3.2, 1200, true, 20},             // slow release: 400 at 3.2 atm
        {3.2, 1200, false, 25},
        {4.5, 1200, true, 25},             // outside 1 ... 4.3 the full volume
        {5.0, 0, false, MaxDensitySeconds},
        {5.0, -10, false, MaxDensitySeconds},
        {5.0, 1e-300, false, MaxDensitySeconds},
        {5.0, 1.0, false, MaxDensitySeconds},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DensityEstimate(c.pressure, c.flow, c.slow), c.seconds) << c.flow;
}

TEST_F(Diagnostics, DensityEstimateOncePerTrainAfterIntegrity) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Hold(70, 5.0, 600);
    EXPECT_TRUE(D().DensityGo.Empty());  // no integrity sign yet
    D().Integrity.Set();
    ASSERT_TRUE(SetMode(app::modFurLough));
    Hold(61, 5.0, 600);
    EXPECT_TRUE(D().DensityGo.Empty());  // 60 s is not more than 60 s
    Hold(1, 5.0, 600);
    ASSERT_EQ(D().DensityGo.Values.size(), 1u);
    EXPECT_EQ(D().DensityGo.Values[0].Seconds, 50);
    Hold(10, 5.0, 300);
    EXPECT_EQ(D().DensityGo.Values.size(), 1u);
    // Braking: after two minutes.
    ASSERT_TRUE(SetMode(app::modBraking));
    Hold(121, 4.3, 1000);
    EXPECT_TRUE(D().DensityBreak.Empty());  // 120 s is not more than 120 s
    Hold(1, 4.3, 1000);
    ASSERT_EQ(D().DensityBreak.Values.size(), 1u);
    EXPECT_EQ(D().DensityBreak.Values[0].Seconds, 30);
    // A new train starts without them.
    ASSERT_TRUE(SetMode(app::modPresented));
    EXPECT_TRUE(D().DensityGo.Empty());
    EXPECT_TRUE(D().DensityBreak.Empty());
    EXPECT_FALSE(D().Integrity.IsSet);
}

TEST_F(Diagnostics, ALostFlowReadingGivesNoDensityResult) {
    // A failed flowmeter delivers -10; with the pressure lost too the whole
    // reply was missing. Neither is a flow of 0, and neither may pass the
    // train as "more than 90 s", however long it lasts.
    struct Case {
        const char* why;
        int mode;
        int pressureRaw;  // -10: lost as well
        bool braking;
    };
    const Case cases[] = {
        {"released, flow lost", app::modFurLough, stand::PressureToRaw(5.0), false},
        {"released, reply lost", app::modFurLough, -10, false},
        {"braking, flow lost", app::modBraking, stand::PressureToRaw(4.3), true},
    };
    settings_.CalcDensityOk = true;  // the estimate's own path past 420 s
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMode(app::modPresented));
        D().Integrity.Set();
        ASSERT_TRUE(SetMode(c.mode));
        for (int i = 0; i < 500; ++i) {
            stand_.UpdateChannel(0, 0, -10, stand::PressureToRaw(6.0), c.pressureRaw);
            clock_.Advance(1000);
        }
        EXPECT_TRUE(D().DensityGo.Empty()) << c.why;
        EXPECT_TRUE(D().DensityBreak.Empty()) << c.why;
        EXPECT_EQ(D().Changed, 0) << c.why;
        // The flowmeter comes back: once flow and pressure settle the
        // estimate follows from its reading.
        Hold(8, c.braking ? 4.3 : 5.0, 600);
        const TDensity& got = c.braking ? D().DensityBreak : D().DensityGo;
        ASSERT_EQ(got.Values.size(), 1u) << c.why;
        EXPECT_EQ(got.Values[0].Seconds, 50) << c.why;
    }
}

TEST_F(Diagnostics, ADensityCheckThatLosesTheFlowEndsWithoutAResult) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Measure(5.0, 600);
    ASSERT_TRUE(SetMode(app::modDensity));
    Hold(10, 5.0, 60);
    stand_.UpdateChannel(0, 0, -10, stand::PressureToRaw(6.0), stand::PressureToRaw(5.0));
    clock_.Advance(1000);
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_TRUE(D().DensityGo.Empty());
    EXPECT_TRUE(D().DensityBreak.Empty());
    EXPECT_NE(SystemLog().find("Проверка плотности прервана: нет показаний расходомера"), std::string::npos);
    // The next check starts clean.
    ASSERT_TRUE(SetMode(app::modDensity));
    RunWhile(app::modDensity, 120, 5.0, 1200);
    ASSERT_EQ(D().DensityGo.Values.size(), 1u);
    EXPECT_EQ(D().DensityGo.Values[0].Seconds, 25);
}

TEST_F(Diagnostics, ChangedFollowsTheDensityFreshMarks) {
    D().Integrity.Set();
    ASSERT_TRUE(SetMode(app::modFurLough));
    Hold(62, 5.0, 600);
    ASSERT_EQ(D().DensityGo.Values.size(), 1u);
    EXPECT_EQ(D().Changed, 1);
    // The form has read the result and cleared its mark: nothing new now.
    D().DensityGo.Fresh = 0;
    Hold(1, 5.0, 600);
    EXPECT_EQ(D().Changed, 0);
    // Still news while the braking result is unread.
    ASSERT_TRUE(SetMode(app::modBraking));
    Hold(122, 4.3, 1000);
    ASSERT_EQ(D().DensityBreak.Values.size(), 1u);
    Hold(1, 4.3, 1000);
    EXPECT_EQ(D().Changed, 1);
}

TEST_F(Diagnostics, BrakeWaveSpeeds) {
    UseBlocks();
    struct Case {
        int wagons;
        int64_t head, tail;
        int count;
        double speed;
    };
    const Case cases[] = {
        {50, 1000, 1700, 0, 0},      // 1000 m/s: not a brake wave
        {10, 1000, 1700, 1, 200},    // 140 m / 0.7 s
        {10, 1000, 1000, 0, 0},      // equal times
        {10, 1700, 1000, 0, 0},      // the tail before the head
        {10, -5000, 1700, 0, 0},     // a negative time is no report
        {10, 1000, 4000000000000, 0, 0},  // far in the future: too slow
        {0, 1000, 1700, 0, 0},       // no wagon count
        {-3, 1000, 1700, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMode(app::modPresented));
        D().Way.Wagons = c.wagons;
        ASSERT_TRUE(SetMode(app::modFurLough));
        ASSERT_TRUE(SetMode(app::modBraking));
        Hold(2, 4.3, 0, 4.3, 4.3);
        Waves(4.3, c.head, c.tail);
        EXPECT_EQ(D().Feeling.WaveDown.Count, c.count) << c.wagons << " " << c.head << " " << c.tail;
        EXPECT_NEAR(D().Feeling.WaveDown.Speed, c.speed, 1e-9);
        EXPECT_EQ(D().Feeling.WaveUp.Count, 0);
        // Used or not, both reports are acknowledged.
        EXPECT_TRUE(Ch().Blocks.Head.StendBy.Armed);
        EXPECT_TRUE(Ch().Blocks.Tail.StendBy.Armed);
        EXPECT_EQ(Ch().Blocks.Tail.StendBy.ChangeTime, 0u);
        Block(0, 4.3, -1);  // the blocks forget their waves
        Block(1, 4.3, -1);
    }
}

TEST_F(Diagnostics, SpeedIsARunningMeanAndOnePairPerMode) {
    UseBlocks();
    D().Way.Wagons = 10;
    const std::pair<int64_t, int64_t> pairs[] = {{1000, 1700}, {2000, 2350}};  // 200, then 400 m/s
    for (auto [head, tail] : pairs) {
        ASSERT_TRUE(SetMode(app::modFurLough));
        ASSERT_TRUE(SetMode(app::modBraking));
        Waves(4.3, head, tail);
    }
    EXPECT_EQ(D().Feeling.WaveDown.Count, 2);
    EXPECT_NEAR(D().Feeling.WaveDown.Speed, 300, 1e-9);
    // A second pair in the same braking is acknowledged but not used.
    Waves(4.3, 5000, 5700);
    EXPECT_EQ(D().Feeling.WaveDown.Count, 2);
}

TEST_F(Diagnostics, IntegrityCheckWithBlocks) {
    UseBlocks();
    D().Way.Wagons = 10;
    ASSERT_TRUE(SetMode(app::modFurLough));
    ASSERT_TRUE(SetMode(app::modIntegrality));
    Hold(1, 5.0, 0, 5.0, 5.0);
    EXPECT_FALSE(Ch().Blocks.Tail.WaveArmed);
    Hold(2, 5.0, 0, 5.0, 5.0);
    EXPECT_TRUE(Ch().Blocks.Tail.WaveArmed);  // the tail valve is asked to open
    EXPECT_EQ(D().WaveStage, 1);
    Waves(4.8, 5700, 5000);  // from the tail to the head
    EXPECT_EQ(D().Feeling.WaveUp.Count, 1);
    EXPECT_NEAR(D().Feeling.WaveUp.Speed, 200, 1e-9);
    EXPECT_EQ(D().Integrity.IsSet, 1);
    EXPECT_EQ(D().WaveStage, 2);
    EXPECT_TRUE(D().Flags.Items.empty());
}

TEST_F(Diagnostics, AMissingPartnerReportIsANarrowing) {
    UseBlocks();
    D().Way.Wagons = 10;
    struct Case {
        int before;   // mode before the one watched, -1 none
        int watched;
        int block;    // the block whose report comes alone
        int verdicts;
    };
    const Case cases[] = {
        {-1, app::modIntegrality, 0, 1},
        {app::modIntegrality, app::modBraking, 1, 1},  // braking just after the check
        {-1, app::modBraking, 1, 0},                   // plain braking: dropped
        {-1, app::modFurLough, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(SetMode(app::modPresented));
        // The lone report comes; 5 s later the watched mode begins.
        ASSERT_TRUE(SetMode(c.before >= 0 ? c.before : c.watched));
        Block(c.block, 5.0, 7000);
        Hold(5, 5.0, 0);
        ASSERT_TRUE(SetMode(c.watched));
        Hold(11, 5.0, 0);
        EXPECT_EQ(Verdicts(vcNarrowing), 0) << c.watched;  // 15 s is not more than 15 s
        Hold(1, 5.0, 0);
        ASSERT_EQ(Verdicts(vcNarrowing), c.verdicts) << c.watched;
        if (c.verdicts) {
            EXPECT_EQ(D().Flags.Items.back().Text, "По скорости тормозной волны");
        }
        EXPECT_TRUE(Ch().Blocks.Block(c.block)->StendBy.Armed);
        Hold(20, 5.0, 0);
        EXPECT_EQ(Verdicts(vcNarrowing), c.verdicts);  // once
        Block(c.block, 5.0, -1);
    }
}

TEST_F(Diagnostics, LocateBrake) {
    // 50 wagons (700 m), waves 140 m/s towards the head and 200 m/s towards
    // the tail: a brake at wagon 20 (280 m) reaches the head after 2.0 s and
    // the tail after 2.1 s.
    struct Case {
        int wagons;
        bool up, down;
        int64_t head, tail;
        int32_t wagon;
        int32_t result;
    };
    const Case cases[] = {
        {50, true, true, 2000, 2100, 20, frComputed},
        {50, false, true, 2000, 2100, 20, frUpEstimated},
        {50, true, false, 2000, 2100, 20, frDownEstimated},
        {50, false, false, 2000, 2100, 0, frUpEstimated | frDownEstimated},
        {50, false, true, 12000, 2000, 50, frUpEstimated},   // beyond the tail: clamped
        {50, true, true, 0, 900000000000, 0, frComputed},    // absurd times: clamped
        {0, true, true, 2000, 2100, 0, frNoWagons},
    };
    for (const Case& c : cases) {
        TChannelDiagnostic d(0, 0);
        d.Way.Wagons = c.wagons;
        if (c.up)
            d.Feeling.WaveUp = TSpeed{140, 1, 0};
        if (c.down)
            d.Feeling.WaveDown = TSpeed{200, 1, 0};
        d.LocateBrake(c.head, c.tail);
        ASSERT_EQ(d.Feeling.Values.size(), 1u);
        EXPECT_EQ(d.Feeling.Values[0].Wagon, c.wagon) << c.head << " " << c.tail;
        EXPECT_EQ(d.Feeling.Values[0].Result, c.result) << c.head << " " << c.tail;
        EXPECT_EQ(d.Feeling.Fresh, 1);
    }
}

TEST_F(Diagnostics, SensitiveBrakeSearchLocatesTheBrake) {
    UseBlocks();
    D().Way.Wagons = 50;
    D().Feeling.WaveUp = TSpeed{140, 1, 0};
    D().Feeling.WaveDown = TSpeed{200, 1, 0};
    ASSERT_TRUE(SetMode(app::modLoadFeeling));
    ASSERT_TRUE(SetMode(app::modFeeling));
    Hold(3, 5.0, 0, 5.0, 5.0);
    Waves(4.9, 2000, 2100);
    ASSERT_EQ(D().Feeling.Values.size(), 1u);
    EXPECT_EQ(D().Feeling.Values[0].Wagon, 20);
    EXPECT_EQ(D().Feeling.WaveDown.Count, 1);  // a self-applied brake is no speed
    // The wave may come just after the search ended; 25 s after the last
    // calculation it counts.
    Hold(25, 5.0, 0);
    ASSERT_TRUE(SetMode(app::modFurLough));
    Waves(4.9, 3000, 6500);
    ASSERT_EQ(D().Feeling.Values.size(), 2u);
    EXPECT_EQ(D().Feeling.Values[1].Wagon, 0);  // 3.5 s from head to tail: at the head
}

TEST_F(Diagnostics, NarrowingByTailPressure) {
    UseBlocks();
    D().Way.Wagons = 10;  // 65 s for the tail to follow
    Hold(3, 5.0, 0, 5.0, 3.0);
    ASSERT_TRUE(SetMode(app::modArrow));
    Hold(65, 5.0, 0, 5.0, 3.1);
    EXPECT_EQ(Verdicts(vcNarrowing), 0);
    Hold(3, 5.0, 0, 5.0, 3.1);
    EXPECT_EQ(Verdicts(vcNarrowing), 2);  // on every update past the limit
    EXPECT_EQ(D().Flags.Items.back().Text, "По давлению в хвостовом вагоне");
    // A tail that follows is no narrowing.
    ASSERT_TRUE(SetMode(app::modPresented));
    Hold(3, 5.0, 0, 5.0, 3.0);
    ASSERT_TRUE(SetMode(app::modArrow));
    Hold(70, 5.0, 0, 5.0, 3.3);
    EXPECT_EQ(Verdicts(vcNarrowing), 0);
}

TEST_F(Diagnostics, BlowingCutOffOnEveryUpdateOfTheSurge) {
    ASSERT_TRUE(SetMode(app::modBlow));
    Hold(4, 2.0, 100);
    Hold(3, 2.0, 300);
    EXPECT_EQ(Verdicts(vcIntensiveLeak), 0);  // not in the first 6 s
    ASSERT_TRUE(SetMode(app::modBlow));
    Hold(7, 2.0, 100);
    Hold(5, 2.0, 300);
    EXPECT_EQ(Verdicts(vcIntensiveLeak), 3);  // while the flow of 3 s ago was lower
    EXPECT_EQ(D().Flags.Items.back().Text, "");
    EXPECT_NE(SystemLog().find("Отсечка продувка в uAloritm"), std::string::npos);
}

TEST_F(Diagnostics, FlowSurgeInTheChargedState) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Hold(5, 5.0, 100);
    Hold(3, 5.0, 300);
    EXPECT_EQ(Verdicts(vcEndCockClosed), 0);  // not in the first 15 s
    Hold(10, 5.0, 100);
    Hold(3, 5.0, 300);
    EXPECT_EQ(Verdicts(vcEndCockClosed), 1);  // once in 30 s
    Hold(20, 5.0, 100);
    Hold(3, 5.0, 300);
    EXPECT_EQ(Verdicts(vcEndCockClosed), 1);
    Hold(20, 5.0, 100);
    Hold(3, 5.0, 300);
    EXPECT_EQ(Verdicts(vcEndCockClosed), 2);
    EXPECT_EQ(D().Flags.Fresh, 1);
    EXPECT_EQ(VerdictText(vcEndCockClosed), "Перекрытие концевого крана");
}

TEST_F(Diagnostics, IntegrityByFlowWithoutBlocks) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    ASSERT_TRUE(SetMode(app::modIntegrality));
    Hold(4, 5.0, 100);
    Hold(1, 5.0, 190);
    EXPECT_FALSE(D().Integrity.IsSet);
    Hold(1, 5.0, 210);
    EXPECT_TRUE(D().Integrity.IsSet);
    EXPECT_EQ(D().Integrity.Fresh, 1);
}

TEST_F(Diagnostics, ChargingEndsInReleaseAfterTwentyStableSeconds) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    Hold(8, 5.0, 0);  // the pressure is settled
    ASSERT_TRUE(SetMode(app::modLoad));
    Hold(21, 5.0, 0);
    EXPECT_EQ(Mode(), app::modLoad);  // 20 s is not more than 20 s
    Measure(5.0, 0);
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_EQ(D().PrevMode, app::modLoad);
    // A pressure still rising keeps the charge going.
    ASSERT_TRUE(SetMode(app::modLoad));
    for (int i = 0; i < 40; ++i)
        Measure(4.0 + i * 0.02, 0);
    EXPECT_EQ(Mode(), app::modLoad);
}

TEST_F(Diagnostics, FastChargeEndsAtTheTargetOrAfterFiftySeconds) {
    ASSERT_TRUE(SetMode(app::modFurLough));
    ASSERT_TRUE(SetMode(app::modFastLoad));
    Hold(3, 5.5, 0);
    EXPECT_EQ(Mode(), app::modFastLoad);
    Measure(6.0, 0);
    EXPECT_EQ(Mode(), app::modFurLough);
    EXPECT_EQ(D().PrevMode, app::modFastLoad);
    // Once the pipe is back at the release pressure the release counts from then.
    Hold(3, 5.5, 0);
    EXPECT_EQ(D().PrevMode, app::modFastLoad);
    Measure(5.0, 0);
    EXPECT_EQ(D().PrevMode, app::modFurLough);
    EXPECT_EQ(D().ModeStartTick, int64_t(clock_.NowMs()) - 1000);
    // A pipe that never gets there: 50 s.
    ASSERT_TRUE(SetMode(app::modFastLoad));
    Hold(51, 5.5, 0);
    EXPECT_EQ(Mode(), app::modFastLoad);
    Measure(5.5, 0);
    EXPECT_EQ(Mode(), app::modFurLough);
}

TEST_F(Diagnostics, TailAfterBraking) {
    UseBlocks();
    Hold(2, 5.0, 0, 5.0, 4.9);
    ASSERT_TRUE(SetMode(app::modLoad));
    Hold(2, 5.0, 0, 5.0, 4.9);
    EXPECT_NEAR(D().TailMax, 4.9, 0.01);
    ASSERT_TRUE(SetMode(app::modBraking));
    Hold(3, 4.3, 0, 4.3, 3.8);
    ASSERT_TRUE(SetMode(app::modFurLough));
    EXPECT_NEAR(D().BrakeRef, 3.8, 0.01);
    EXPECT_EQ(D().TailRecovered, 0);
    Hold(1, 5.0, 0, 5.0, 3.9);
    EXPECT_EQ(D().TailRecovered, 0);
    Hold(1, 5.0, 0, 5.0, 4.1);
    EXPECT_EQ(D().TailRecovered, 1);
    // Without a tail reading the braking target is the reference.
    ASSERT_TRUE(SetMode(app::modBraking));
    Hold(1, 4.3, 0, 4.3, 4.6);
    ASSERT_TRUE(SetMode(app::modFurLough));
    EXPECT_DOUBLE_EQ(D().BrakeRef, 4.3);
}

class FlowHistory : public ::testing::Test {
protected:
    FlowHistory() : guard_(clock_) {}
    platform::ManualClock clock_{100000};
    platform::ScopedClock guard_;
    TStandList list_;
};

TEST_F(FlowHistory, KeepsOneWindowAndTheSampleNearestToIt) {
    EXPECT_EQ(list_.Nearest(3000), -1);
    EXPECT_FALSE(list_.RoseBy(1, 3000, 100));
    EXPECT_FALSE(list_.AddSample(3000, -1));  // negative flows are no samples
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(list_.AddSample(3000, 10.0 * i));
        clock_.Advance(500);
        EXPECT_FALSE(list_.AddSample(3000, 1000));  // at most one in 900 ms
        clock_.Advance(500);
    }
    // Samples of ages 1 ... 10 s; after pruning 1, 2, 3 s remain.
    ASSERT_EQ(list_.Samples.size(), 3u);
    EXPECT_EQ(list_.Samples.front().Value, 70);
    EXPECT_EQ(list_.Nearest(3000), 0);
    EXPECT_TRUE(list_.RoseBy(25, 3000, 100));
    EXPECT_FALSE(list_.RoseBy(30, 3000, 100));
    // On a tie the later sample wins.
    clock_.Advance(500);
    EXPECT_EQ(list_.Nearest(3000), 1);
}

TEST_F(FlowHistory, WithoutAWindowEverySampleCountsButTheListStaysBounded) {
    for (size_t i = 0; i < MaxStandSamples + 50; ++i)
        EXPECT_TRUE(list_.AddSample(0, 1));
    EXPECT_EQ(list_.Samples.size(), MaxStandSamples);
}

}  // namespace
