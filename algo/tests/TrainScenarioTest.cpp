// Brake tests on a modelled train in simulated time. The channel's regulator
// drives the outlet of the simulator's train, the stand's meters read the
// train's head pressure and flow as raw counts, and the head and tail blocks
// report the train's pressures and brake waves the way the radio link brings
// them. The diagnostics must find in the train what the model put there.
#include <gtest/gtest.h>

#include "TrainScenario.h"

using namespace algo;
using algotest::kStepMs;
using algotest::Train;
using algotest::TrainScenario;

namespace {

// The density check lets the reference volume of 500 through the meter: it
// must take as long as the air the train draws at its charged pressure takes
// to make up that volume.
TEST_F(TrainScenario, DensityCheckMatchesTheTrainsLeak) {
    struct Case {
        int wagons;
        double leak;
        int from;
    };
    const Case cases[] = {
        {60, 40, app::modFurLough},
        {30, 120, app::modFurLough},
        {100, 25, app::modFurLough},   // more than 90 s
        {60, 400, app::modFurLough},   // a leaky train: a few seconds
        {60, 10, app::modFurLough},    // a tight one: more than 90 s
        {60, 60, app::modBraking},
        {100, 80, app::modBraking},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wagons << " wagons, leak " << c.leak << ", from " << c.from);
        Present(Train(c.wagons, c.leak), 5.0);
        Run(20);
        if (c.from != app::modFurLough) {
            SetMode(c.from);
            Run(60);
        }
        SetMode(app::modDensity);
        // The model's own account: the air it let in, step by step.
        double volume = 0;
        double modelled = -1;
        int64_t took = 0;
        const int64_t start = Now();
        while (Mode() == app::modDensity && Now() - start < 150000) {
            Step();
            const double before = volume;
            volume += train_->Flow() / 60 * double(kStepMs) / 1000;
            if (before <= 500 && volume > 500)
                modelled = double(Now() - start - kStepMs) / 1000 + (500 - before) * 60 / train_->Flow();
            took = Now() - start;
        }
        if (modelled < 0)
            modelled = 500 / (volume / (double(took) / 1000));
        EXPECT_EQ(Mode(), c.from);
        const TDensity& got = c.from == app::modBraking ? D().DensityBreak : D().DensityGo;
        const TDensity& other = c.from == app::modBraking ? D().DensityGo : D().DensityBreak;
        ASSERT_EQ(got.Values.size(), 1u);
        EXPECT_TRUE(other.Empty());
        const int32_t seconds = got.Values.back().Seconds;
        if (modelled > 91) {
            EXPECT_EQ(seconds, 91);  // shown as more than 90 s
        } else {
            // The check sees the flow only at each reading, about every
            // 900 ms, and stores whole seconds: within one second of the model.
            EXPECT_NEAR(seconds, modelled, 1.0);
        }
        RecordProperty("density_" + std::to_string(c.wagons) + "_" + std::to_string(int(c.leak)) + "_" +
                           std::to_string(c.from),
                       std::to_string(seconds) + " vs " + std::to_string(modelled));
    }
}

// Once the pipe is known to be whole, a steady release gives an estimate of
// the density from the flow alone; it must agree with the check made on the
// same train.
TEST_F(TrainScenario, DensityEstimateAgreesWithTheCheck) {
    for (double leak : {40.0, 120.0}) {
        SCOPED_TRACE(testing::Message() << "leak " << leak);
        Present(Train(60, leak), 5.0);
        Run(20);
        SetMode(app::modDensity);
        RunUntil([&] { return Mode() != app::modDensity; }, 150);
        ASSERT_EQ(D().DensityGo.Values.size(), 1u);
        const int32_t checked = D().DensityGo.Values[0].Seconds;
        // A new train, the same leak: the integrity check, then release.
        Present(Train(60, leak), 5.0);
        Run(20);
        SetMode(app::modIntegrality);
        Run(20);
        ASSERT_EQ(D().Integrity.IsSet, 1);
        SetMode(app::modFurLough);
        Run(60);
        EXPECT_TRUE(D().DensityGo.Empty());  // not before a minute of release
        const int64_t took = RunUntil([&] { return !D().DensityGo.Empty(); }, 60);
        ASSERT_EQ(D().DensityGo.Values.size(), 1u);
        EXPECT_LT(took, 60000);
        // One reading of the flow, with its ripple, of a pipe that may still
        // be refilling after the valve: within 5 %.
        EXPECT_NEAR(D().DensityGo.Values[0].Seconds, checked, checked * 0.05);
        RecordProperty("estimate_" + std::to_string(int(leak)),
                       std::to_string(D().DensityGo.Values[0].Seconds) + " vs " + std::to_string(checked));
    }
}

// Without blocks the inspector opens the tail cock by hand: the stand sees
// the flow rise and the pipe counts as whole. Behind a closed end cock the
// stand sees nothing.
TEST_F(TrainScenario, IntegrityByFlowWithoutBlocks) {
    for (int closedCock : {0, 30}) {
        SCOPED_TRACE(testing::Message() << "closed cock " << closedCock);
        sim::TTrainConfig config = Train(60);
        config.closedCockWagon = closedCock;
        Present(config, 5.0, false);
        Run(20);
        SetMode(app::modIntegrality);
        Run(3);
        train_->OpenTailValve();
        Run(20);
        EXPECT_EQ(D().Integrity.IsSet, closedCock == 0 ? 1 : 0);
    }
}

TEST_F(TrainScenario, BrakeWaveSpeedsMatchTheTrain) {
    struct Case {
        int wagons;
        double down, up;  // m/s
    };
    const Case cases[] = {
        {60, 280, 280},
        {40, 250, 180},
        {100, 300, 220},
        {20, 120, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wagons << " wagons");
        sim::TTrainConfig config = Train(c.wagons);
        config.waveSpeed = c.down;
        config.waveSpeedUp = c.up;
        Present(config, 5.0);
        Run(10);
        BrakeAndRelease();
        ASSERT_EQ(D().Feeling.WaveDown.Count, 1);
        EXPECT_NEAR(D().Feeling.WaveDown.Speed, c.down, c.down * 0.05);
        EXPECT_EQ(D().Feeling.WaveUp.Count, 0);
        IntegrityCheck();
        ASSERT_EQ(D().Feeling.WaveUp.Count, 1);
        EXPECT_NEAR(D().Feeling.WaveUp.Speed, c.up, c.up * 0.05);
        EXPECT_EQ(D().Feeling.WaveDown.Count, 1);
        EXPECT_EQ(D().Integrity.IsSet, 1);
        EXPECT_TRUE(D().Flags.Items.empty());
        RecordProperty("speeds_" + std::to_string(c.wagons),
                       std::to_string(D().Feeling.WaveDown.Speed) + "/" + std::to_string(D().Feeling.WaveUp.Speed));
    }
}

// The sensitive-brake search lowers the charged pipe slowly; the brake that
// applies by itself sends its wave both ways, and the diagnostics place it
// from the two arrival times and the speeds measured before.
TEST_F(TrainScenario, SensitiveBrakeSearchFindsTheModelledBrake) {
    struct Case {
        int wagons;
        int sensitive;
        bool braking, integrity;  // which speeds were measured first
        int32_t result;
    };
    const Case cases[] = {
        {60, 23, true, true, frComputed},
        {60, 5, true, true, frComputed},
        {60, 55, true, true, frComputed},
        {100, 70, true, true, frComputed},
        {30, 12, true, true, frComputed},
        {60, 23, false, true, frDownEstimated},
        {60, 40, true, false, frUpEstimated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wagons << " wagons, sensitive brake at " << c.sensitive);
        sim::TTrainConfig config = Train(c.wagons);
        config.sensitiveWagon = c.sensitive;
        // The speeds stand in the ratio the estimate assumes, so an estimated
        // position is as good as a computed one.
        config.waveSpeed = 280;
        config.waveSpeedUp = 196;
        Present(config, 5.0);
        // The search lowers the pipe by a few thousandths of an atmosphere a
        // second (the station's base pressures make it so).
        D().Way.Mode(app::modFeeling).Rate2 = 0.005;
        Run(10);
        if (c.braking)
            BrakeAndRelease();
        if (c.integrity)
            IntegrityCheck();
        SetMode(app::modLoadFeeling);
        Run(60);
        SetMode(app::modFeeling);
        RunUntil([&] { return !D().Feeling.Values.empty(); }, 200);
        ASSERT_EQ(D().Feeling.Values.size(), 1u);
        const TFeelingValue& found = D().Feeling.Values[0];
        EXPECT_EQ(found.Result, c.result);
        EXPECT_NEAR(found.Wagon, c.sensitive, 1);
        EXPECT_EQ(D().Feeling.Fresh, 1);
        // A brake that applied by itself measures no speed.
        EXPECT_EQ(D().Feeling.WaveDown.Count, c.braking ? 1 : 0);
        EXPECT_EQ(D().Feeling.WaveUp.Count, c.integrity ? 1 : 0);
        RecordProperty("sensitive_" + std::to_string(c.wagons) + "_" + std::to_string(c.sensitive) + "_" +
                           std::to_string(c.result),
                       found.Wagon);
    }
}

// With neither speed measured the position cannot be told.
TEST_F(TrainScenario, SensitiveBrakeWithoutSpeedsHasNoPosition) {
    sim::TTrainConfig config = Train(60);
    config.sensitiveWagon = 23;
    Present(config, 5.0);
    D().Way.Mode(app::modFeeling).Rate2 = 0.005;
    SetMode(app::modLoadFeeling);
    Run(60);
    SetMode(app::modFeeling);
    RunUntil([&] { return !D().Feeling.Values.empty(); }, 200);
    ASSERT_EQ(D().Feeling.Values.size(), 1u);
    EXPECT_EQ(D().Feeling.Values[0].Result, frUpEstimated | frDownEstimated);
    EXPECT_EQ(D().Feeling.Values[0].Wagon, 0);
}

// The narrowing search: a braking step, then the pipe is charged again and
// the tail must come up by 0.2 within the time a train of that length needs
// (65 s below 300 axles, 78 s below 400, 104 s from 400 on).
TEST_F(TrainScenario, NarrowingByTailPressure) {
    struct Case {
        int wagons;
        int narrowing;  // 0: a healthy pipe
        int64_t limitMs;
    };
    const Case cases[] = {
        {60, 0, 65000},
        {74, 0, 65000},
        {100, 0, 104000},
        {60, 15, 65000},
        {74, 10, 65000},   // 296 axles
        {75, 10, 78000},   // 300 axles
        {99, 30, 78000},   // 396 axles
        {100, 30, 104000}, // 400 axles
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.wagons << " wagons, narrowing after " << c.narrowing);
        sim::TTrainConfig config = Train(c.wagons);
        config.narrowingWagon = c.narrowing;
        Present(config, 5.0);
        Run(10);
        SetMode(app::modBraking);
        Run(90);
        const double tailBefore = train_->TailPressure();
        SetMode(app::modArrow);
        const int64_t took = RunUntil([&] { return Verdicts(vcNarrowing) > 0; }, 150);
        const double tailRise = train_->TailPressure() - tailBefore;
        RecordProperty("arrow_" + std::to_string(c.wagons) + "_" + std::to_string(c.narrowing),
                       std::to_string(took) + " ms, tail +" + std::to_string(tailRise));
        if (c.narrowing == 0) {
            EXPECT_EQ(Verdicts(vcNarrowing), 0);
            EXPECT_GT(tailRise, 0.2);
            continue;
        }
        ASSERT_EQ(Verdicts(vcNarrowing), 1);
        EXPECT_EQ(D().Flags.Items.back().Text, "По давлению в хвостовом вагоне");
        EXPECT_GT(took, c.limitMs);
        EXPECT_LE(took, c.limitMs + 1000);
    }
}

// The integrity check opens the tail valve; a wave that does not reach the
// head within 15 s of reaching the tail means the pipe is narrowed (or cut).
// A wave that is only slowed is measured as a slow wave.
TEST_F(TrainScenario, NarrowingByWaveTiming) {
    struct Case {
        int narrowing;
        double delay;  // s the wave loses crossing the narrowing
        int closedCock;
        bool verdict;
        double speed;  // the tail-to-head speed measured when there is no verdict
    };
    // 60 wagons, 840 m at 280 m/s: 3 s from the tail to the head.
    const Case cases[] = {
        {0, 0, 0, false, 280},
        {20, 5, 0, false, 840 / 8.0},
        {20, 20, 0, true, 0},
        {0, 0, 30, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "narrowing " << c.narrowing << " delay " << c.delay << " closed cock "
                                        << c.closedCock);
        sim::TTrainConfig config = Train(60);
        config.narrowingWagon = c.narrowing;
        config.narrowingWaveDelay = c.delay;
        config.closedCockWagon = c.closedCock;
        Present(config, 5.0);
        Run(10);
        SetMode(app::modIntegrality);
        const int64_t took = RunUntil([&] { return Verdicts(vcNarrowing) > 0; }, 40);
        SetMode(app::modFurLough);
        Run(60);
        if (!c.verdict) {
            EXPECT_EQ(Verdicts(vcNarrowing), 0);
            ASSERT_EQ(D().Feeling.WaveUp.Count, 1);
            EXPECT_NEAR(D().Feeling.WaveUp.Speed, c.speed, c.speed * 0.05);
            EXPECT_EQ(D().Integrity.IsSet, 1);
            continue;
        }
        ASSERT_EQ(Verdicts(vcNarrowing), 1);
        EXPECT_EQ(D().Flags.Items[0].Text, "По скорости тормозной волны");
        EXPECT_EQ(D().Feeling.WaveUp.Count, 0);
        // The valve opens about a second into the check, the tail reports at
        // the next poll, and its partner is given 15 s.
        EXPECT_GT(took, 16000);
        EXPECT_LE(took, 19000);
        RecordProperty("wavenarrowing_" + std::to_string(c.narrowing) + "_" + std::to_string(c.closedCock),
                       std::to_string(took));
    }
}

// An intensive leak that opens at some wagon: the stand's meter sees it at
// once near the head and over tens of seconds from the middle of a long train.
struct TLeakCase {
    int wagon;    // 0: no leak
    double leak;  // flow units per atm
    bool verdict;
};

// Blowing: a leak that opens while the pipe is blown through at low pressure
// makes the flow jump, and every update of the jump says so.
TEST_F(TrainScenario, BlowingCutOff) {
    const TLeakCase cases[] = {
        {0, 0, false},
        {10, 150, true},
        {30, 600, true},
        {30, 60, false},  // builds up too slowly to be a jump
    };
    for (const TLeakCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensive leak " << c.leak << " at wagon " << c.wagon);
        sim::TTrainConfig config = Train(60);
        config.intensiveLeakWagon = c.wagon;
        Present(config, 5.0);
        Run(10);
        SetMode(app::modBlow);
        Run(120);
        EXPECT_NEAR(train_->TailPressure(), 2.0, 0.1);
        EXPECT_EQ(Verdicts(vcIntensiveLeak), 0);  // blowing the pipe down is no surge
        if (c.leak > 0)
            train_->SetIntensiveLeak(c.leak);
        Run(10);
        const int raised = Verdicts(vcIntensiveLeak);
        Run(60);
        EXPECT_EQ(Verdicts(vcIntensiveLeak), raised);  // a leak that stays open is no longer a jump
        EXPECT_EQ(Verdicts(vcEndCockClosed), 0);
        if (!c.verdict) {
            EXPECT_EQ(raised, 0);
            continue;
        }
        // The flow of three seconds ago stays lower for a few updates.
        ASSERT_GE(raised, 2);
        EXPECT_LE(raised, 5);
        EXPECT_EQ(D().Flags.Items.back().Text, "");
    }
}

// In the charged state a flow that jumps by more than the stand's threshold
// is reported, at most once in 30 s; the air a release after braking takes
// is not such a jump.
TEST_F(TrainScenario, FlowSurgeInTheChargedState) {
    const TLeakCase cases[] = {
        {0, 0, false},
        {10, 60, true},
        {30, 150, true},
        {30, 60, false},  // builds up too slowly to be a jump
    };
    for (const TLeakCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "intensive leak " << c.leak << " at wagon " << c.wagon);
        sim::TTrainConfig config = Train(60);
        config.intensiveLeakWagon = c.wagon;
        Present(config, 5.0);
        Run(20);
        BrakeAndRelease();
        EXPECT_EQ(Verdicts(vcEndCockClosed), 0);
        if (c.leak > 0)
            train_->SetIntensiveLeak(c.leak);
        Run(60);
        EXPECT_EQ(Verdicts(vcEndCockClosed), c.verdict ? 1 : 0);
        EXPECT_EQ(Verdicts(vcIntensiveLeak), 0);
    }
}

// Charging: once the pressure at the stand has settled and 20 s have passed
// the channel goes to release by itself; a slow charge goes on while the
// pressure still rises.
TEST_F(TrainScenario, ChargingEndsInRelease) {
    struct Case {
        double rise;  // atm/s
        int64_t earliestMs, latestMs;
    };
    const Case cases[] = {
        {0.3, 20000, 21000},   // at 5 atm after 5 s, settled well before 20 s
        {0.03, 50000, 58000},  // at 5 atm after 50 s, then five settled seconds
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rise " << c.rise);
        Present(Train(60), 3.5);
        D().Way.Mode(app::modLoad).Rate1 = c.rise;
        SetMode(app::modLoad);
        const int64_t took = RunUntil([&] { return Mode() != app::modLoad; }, 90);
        EXPECT_EQ(Mode(), app::modFurLough);
        EXPECT_EQ(D().PrevMode, app::modLoad);
        EXPECT_GT(took, c.earliestMs);
        EXPECT_LE(took, c.latestMs);
        RecordProperty("charging_" + std::to_string(c.rise), std::to_string(took));
    }
}

// Accelerated charging ends as soon as the stand is at its target, or after
// 50 s when the feed line cannot give that much; the release that follows
// lowers the overcharge slowly enough not to brake the train, and counts
// from the moment the pipe is back at the release pressure.
TEST_F(TrainScenario, FastChargeEndsAtTheTarget) {
    struct Case {
        double feed;
        int64_t earliestMs, latestMs;
    };
    const Case cases[] = {
        {7.75, 3000, 5000},    // 6 atm after about 3.3 s
        {5.8, 50000, 51000},   // stuck at 5.8 atm
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "feed line " << c.feed);
        feedAtm_ = c.feed;
        Present(Train(60), 5.0);
        // The overcharge goes at the station's release rate.
        D().Way.Mode(app::modFurLough).Rate2 = 0.0025;
        Run(10);
        SetMode(app::modFastLoad);
        const int64_t took = RunUntil([&] { return Mode() != app::modFastLoad; }, 90);
        EXPECT_EQ(Mode(), app::modFurLough);
        EXPECT_EQ(D().PrevMode, app::modFastLoad);
        EXPECT_GT(took, c.earliestMs);
        EXPECT_LE(took, c.latestMs);
        const int64_t back = RunUntil([&] { return D().PrevMode == app::modFurLough; }, 600);
        EXPECT_EQ(D().PrevMode, app::modFurLough);
        EXPECT_NEAR(Ch().PressDevice.Filtered(), 5.0, 0.04);
        EXPECT_GE(D().ModeStartTick, Now() - int64_t(kStepMs));  // the release starts over
        // No brake wave: the slow fall did not apply the brakes.
        EXPECT_FALSE(train_->HeadWave().has_value());
        EXPECT_FALSE(train_->TailWave().has_value());
        RecordProperty("fastcharge_" + std::to_string(c.feed), std::to_string(took) + " / " + std::to_string(back));
    }
}

}  // namespace
