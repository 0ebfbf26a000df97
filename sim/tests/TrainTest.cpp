// The train model in simulated time: what the stand's meters and the head and
// tail blocks see of a train, healthy and with the faults the diagnostics hunt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "sim/BrakePipe.h"
#include "sim/Train.h"

namespace {

constexpr double kFeed = 7.75;
constexpr uint64_t kStepMs = 100;

// A regulator and its train, stepped together as a channel is.
struct TRig {
    sim::TBrakePipe pipe;
    sim::TTrain train;
    uint64_t now = 0;

    explicit TRig(const sim::TTrainConfig& config, double charged = 5.0) : train(config, 0) {
        pipe.SetPressure(charged);
        pipe.SetSetpoints(charged, 0.3, 0.3);
        train.Fill(charged);
        Run(60000);  // the gradient settles
    }

    void Run(uint64_t ms) {
        for (uint64_t end = now + ms; now < end;) {
            now += kStepMs;
            pipe.Step(kStepMs, kFeed);
            train.Advance(now, pipe.Pressure());
        }
    }
    void Target(double atm, double rate = 0.3) { pipe.SetSetpoints(atm, rate, rate); }
    // Runs until the wave has reached both blocks (or the time is up).
    void RunUntilWaves(uint64_t limitMs) {
        for (uint64_t end = now + limitMs; now < end && !(train.HeadWave() && train.TailWave());) Run(kStepMs);
    }
    double Density() const { return 500.0 * 60.0 / train.Flow(); }
};

sim::TTrainConfig Train(int wagons) {
    sim::TTrainConfig config;
    config.wagons = wagons;
    return config;
}

// Where the diagnostics put a brake that applied by itself, from the two
// wave times and the two speeds.
double LocatedWagon(const sim::TTrainConfig& c, double headMs, double tailMs) {
    double e = c.waveSpeedUp;
    double f = c.waveSpeed;
    double d = (tailMs - headMs) / 1000.0;
    return e * (c.LengthM() - f * d) / (f + e) / sim::kWagonLengthM;
}

}  // namespace

TEST(Train, SteadyFlowIsTheLeak) {
    // At steady pressure the meter reads 150 plus the leak at the pipe's
    // pressure; a healthy 60-wagon train at 5 atm needs about 87 s for the
    // density check's 500 units.
    TRig healthy(Train(60));
    double healthyLeak = healthy.train.Flow() - 150.0;
    EXPECT_GT(healthyLeak, 40.0 * (5.0 - 0.4));
    EXPECT_LT(healthyLeak, 40.0 * 5.0);
    EXPECT_NEAR(healthy.Density(), 87.0, 2.0);

    struct Case {
        const char* what;
        double leak;
        int closedCock;
        double intensive;
        double ratio;  // leak flow against the healthy train's
    };
    // An intensive leak in the middle lowers the pressure it leaks at.
    const Case cases[] = {
        {"twice the leak", 80, 0, 0, 2.0},
        {"half the leak", 20, 0, 0, 0.5},
        {"cock closed after wagon 30: half a train", 40, 30, 0, 0.5},
        {"intensive leak of 200 per atm", 40, 0, 200, 5.5},
    };
    for (const Case& c : cases) {
        sim::TTrainConfig config = Train(60);
        config.leak = c.leak;
        config.closedCockWagon = c.closedCock;
        config.intensiveLeak = c.intensive;
        TRig rig(config);
        EXPECT_NEAR((rig.train.Flow() - 150.0) / healthyLeak, c.ratio, 0.1 * c.ratio) << c.what;
    }
}

TEST(Train, PressureFallsTowardTheTail) {
    double previousDrop = 0;
    for (int wagons : {20, 60, 100}) {
        TRig rig(Train(wagons));
        double drop = rig.train.HeadPressure() - rig.train.TailPressure();
        EXPECT_NEAR(rig.train.HeadPressure(), 5.0, 1e-9) << wagons;  // the head block sits at the outlet
        EXPECT_GT(drop, previousDrop) << wagons;                      // longer trains fall more
        EXPECT_LT(drop, 1.0) << wagons;
        // Monotone along the train.
        for (int w = 2; w <= wagons; ++w) ASSERT_LE(rig.train.PressureAt(w), rig.train.PressureAt(w - 1)) << w;
        previousDrop = drop;
    }
    EXPECT_NEAR(TRig(Train(60)).train.TailPressure(), 4.8, 0.1);
}

TEST(Train, ChargingShowsInTheFlowAndTheTailFollows) {
    TRig rig(Train(60), 4.0);
    double steady = rig.train.Flow();
    double peak = 0;
    rig.Target(5.0, 0.1);
    for (int i = 0; i < 150; ++i) {
        rig.Run(kStepMs);
        peak = std::max(peak, rig.train.Flow());
    }
    EXPECT_GT(peak, steady + 1000);  // filling the train shows on the meter
    double tail = rig.train.TailPressure();
    EXPECT_LT(tail, 4.5);             // ... and the tail is still on its way
    rig.Run(90000);
    EXPECT_NEAR(rig.train.TailPressure(), 4.8, 0.1);
    EXPECT_NEAR(rig.train.Flow(), 150 + 40 * 4.9, 5);
    // The meter has a ceiling.
    TRig empty(Train(100), 0.0);
    peak = 0;
    empty.Target(5.0, 1.0);
    for (int i = 0; i < 50; ++i) {
        empty.Run(kStepMs);
        peak = std::max(peak, empty.train.Flow());
    }
    EXPECT_EQ(peak, 3000.0);
}

TEST(Train, BrakingWaveRunsFromHeadToTail) {
    struct Case {
        int wagons;
        double speed;
    };
    const Case cases[] = {{60, 280}, {100, 250}, {20, 180}, {75, 400}};
    for (const Case& c : cases) {
        sim::TTrainConfig config = Train(c.wagons);
        config.waveSpeed = c.speed;
        TRig rig(config);
        EXPECT_FALSE(rig.train.HeadWave());
        EXPECT_FALSE(rig.train.TailWave());
        uint64_t start = rig.now;
        rig.Target(4.4, 0.3);  // a service reduction of 0.6 atm
        rig.RunUntilWaves(30000);
        ASSERT_TRUE(rig.train.HeadWave()) << c.wagons;
        ASSERT_TRUE(rig.train.TailWave()) << c.wagons;
        double head = static_cast<double>(*rig.train.HeadWave());
        double tail = static_cast<double>(*rig.train.TailWave());
        EXPECT_LT(head - start, 1500) << c.wagons;  // the head sees the fall at once
        double expected = config.LengthM() / c.speed * 1000.0;
        EXPECT_NEAR(tail - head, expected, 0.05 * expected) << c.wagons;

        // One application, one wave: holding the brake starts nothing new.
        rig.train.AckHeadWave();
        rig.train.AckTailWave();
        rig.Run(30000);
        EXPECT_FALSE(rig.train.HeadWave()) << c.wagons;
        EXPECT_FALSE(rig.train.TailWave()) << c.wagons;
        // After a release, the next application is a new wave.
        rig.Target(5.0);
        rig.Run(40000);
        rig.Target(4.4);
        rig.RunUntilWaves(30000);
        EXPECT_TRUE(rig.train.HeadWave() && rig.train.TailWave()) << c.wagons;
    }
}

TEST(Train, SlowFallStartsNoWaveOnAHealthyTrain) {
    TRig rig(Train(60));
    rig.Target(4.3, 0.005);  // 0.3 atm a minute, the pace of the sensitive-brake search
    rig.Run(180000);
    EXPECT_FALSE(rig.train.HeadWave());
    EXPECT_FALSE(rig.train.TailWave());
}

TEST(Train, TailValveSendsAWaveToTheHead) {
    for (double speedUp : {200.0, 280.0, 350.0}) {
        sim::TTrainConfig config = Train(60);
        config.waveSpeedUp = speedUp;
        TRig rig(config);
        double steadyFlow = rig.train.Flow();
        uint64_t opened = rig.now;
        rig.train.OpenTailValve();
        EXPECT_TRUE(rig.train.TailValveOpen());
        ASSERT_TRUE(rig.train.TailWave());
        EXPECT_EQ(*rig.train.TailWave(), opened);
        EXPECT_FALSE(rig.train.HeadWave());  // not there yet
        rig.Run(5000);
        ASSERT_TRUE(rig.train.HeadWave());
        double expected = config.LengthM() / speedUp * 1000.0;
        EXPECT_NEAR(static_cast<double>(*rig.train.HeadWave() - opened), expected, 0.05 * expected) << speedUp;
        // The stand feeds the open tail: the flow rises.
        EXPECT_GT(rig.train.Flow(), steadyFlow + 150) << speedUp;
        EXPECT_LT(rig.train.TailPressure(), 4.5) << speedUp;
        rig.Run(10000);
        EXPECT_FALSE(rig.train.TailValveOpen());
        rig.Run(150000);
        EXPECT_NEAR(rig.train.Flow(), steadyFlow, 2.0) << speedUp;  // closed again, all recharged
    }
}

TEST(Train, WaveReportsQueueUntilAcknowledged) {
    TRig rig(Train(30));
    rig.train.OpenTailValve();
    uint64_t first = rig.now;
    rig.Run(60000);
    rig.Target(4.4);  // a braking after the integrity check
    rig.RunUntilWaves(10000);
    rig.Run(5000);
    ASSERT_TRUE(rig.train.TailWave());
    EXPECT_EQ(*rig.train.TailWave(), first);  // the oldest first
    rig.train.AckTailWave();
    ASSERT_TRUE(rig.train.TailWave());
    EXPECT_GT(*rig.train.TailWave(), first + 60000);
    rig.train.AckTailWave();
    EXPECT_FALSE(rig.train.TailWave());
    rig.train.AckTailWave();  // nothing to acknowledge: harmless
    EXPECT_TRUE(rig.train.HeadWave());
}

TEST(Train, SensitiveBrakeStartsAWaveFromItsWagon) {
    struct Case {
        int wagons;
        int sensitive;
        double down;
        double up;
        bool stepped;  // the search in steps of 0.05 atm every 10 s instead of a slow ramp
    };
    const Case cases[] = {{60, 23, 280, 280, false}, {60, 5, 280, 200, false}, {100, 80, 250, 300, false},
                          {40, 40, 280, 280, false},  {60, 23, 280, 280, true},  {100, 60, 250, 200, true}};
    for (const Case& c : cases) {
        sim::TTrainConfig config = Train(c.wagons);
        config.sensitiveWagon = c.sensitive;
        config.waveSpeed = c.down;
        config.waveSpeedUp = c.up;
        TRig rig(config);
        double steadyFlow = rig.train.Flow();
        double surge = 0;
        // The search lowers the pressure slowly until the brake answers.
        double target = 5.0;
        rig.Target(4.3, 0.005);
        for (int i = 0; i < 1800 && !(rig.train.HeadWave() && rig.train.TailWave()); ++i) {
            if (c.stepped && i % 100 == 0) rig.Target(target -= 0.05, 0.3);
            rig.Run(kStepMs);
            surge = std::max(surge, rig.train.Flow());
        }
        ASSERT_TRUE(rig.train.HeadWave()) << c.sensitive;
        ASSERT_TRUE(rig.train.TailWave()) << c.sensitive;
        double head = static_cast<double>(*rig.train.HeadWave());
        double tail = static_cast<double>(*rig.train.TailWave());
        EXPECT_NEAR(LocatedWagon(config, head, tail), c.sensitive, 0.5) << c.sensitive;
        // The brake fired after a drop of about 0.15 at its wagon, well before the target.
        EXPECT_GT(rig.train.HeadPressure(), 4.5) << c.sensitive;
        for (int i = 0; i < 100; ++i) {
            rig.Run(kStepMs);
            surge = std::max(surge, rig.train.Flow());
        }
        EXPECT_GT(surge, steadyFlow + 50) << c.sensitive;  // it takes air: the stand sees a surge
    }
}

TEST(Train, SensitiveBrakeWaitsForTheHeadWaveInAServiceBraking) {
    sim::TTrainConfig config = Train(60);
    config.sensitiveWagon = 23;
    TRig rig(config);
    rig.Target(4.4, 0.3);
    rig.RunUntilWaves(30000);
    ASSERT_TRUE(rig.train.HeadWave() && rig.train.TailWave());
    double expected = config.LengthM() / config.waveSpeed * 1000.0;
    EXPECT_NEAR(static_cast<double>(*rig.train.TailWave() - *rig.train.HeadWave()), expected, 0.05 * expected);
    rig.train.AckHeadWave();
    rig.train.AckTailWave();
    rig.Run(30000);
    EXPECT_FALSE(rig.train.HeadWave());  // the sensitive brake went on with the rest
}

TEST(Train, NarrowingKeepsTheTailBehind) {
    sim::TTrainConfig narrowed = Train(60);
    narrowed.narrowingWagon = 30;
    TRig healthy(Train(60), 4.0);
    TRig rig(narrowed, 4.0);
    EXPECT_LT(rig.train.TailPressure(), healthy.train.TailPressure() - 0.3);  // lower at steady pressure too
    double healthyStart = healthy.train.TailPressure();
    double start = rig.train.TailPressure();
    for (TRig* r : {&healthy, &rig}) {
        r->Target(5.0, 0.3);
        r->Run(40000);
    }
    EXPECT_GT(healthy.train.TailPressure() - healthyStart, 0.7);
    EXPECT_LT(rig.train.TailPressure() - start, 0.4);
    // The wagons before the narrowing follow as usual.
    EXPECT_NEAR(rig.train.PressureAt(20), healthy.train.PressureAt(20), 0.15);

    // A wave that crosses the narrowing comes late.
    rig.Run(120000);
    rig.train.OpenTailValve();
    uint64_t opened = rig.now;
    rig.Run(30000);
    ASSERT_TRUE(rig.train.HeadWave());
    double expected = narrowed.LengthM() / narrowed.waveSpeedUp * 1000.0 + narrowed.narrowingWaveDelay * 1000.0;
    EXPECT_NEAR(static_cast<double>(*rig.train.HeadWave() - opened), expected, 100);
}

TEST(Train, TailRecoveryAfterABrakingTellsANarrowing) {
    // The narrowing search charges after a braking and expects the tail up
    // by 0.2 atm within the train's time limit (65 s below 300 axles, 104 s
    // from 400 on).
    struct Case {
        int wagons;
        int narrowing;
        uint64_t limitMs;
        bool recovers;
    };
    const Case cases[] = {{60, 0, 65000, true}, {100, 0, 104000, true}, {60, 40, 65000, false},
                          {100, 50, 104000, false}, {60, 10, 65000, false}};
    for (const Case& c : cases) {
        sim::TTrainConfig config = Train(c.wagons);
        config.narrowingWagon = c.narrowing;
        TRig rig(config);
        rig.Target(4.4);
        rig.Run(30000);
        double start = rig.train.TailPressure();
        rig.Target(5.0);
        rig.Run(c.limitMs);
        EXPECT_EQ(rig.train.TailPressure() >= start + 0.2, c.recovers) << c.wagons << " " << c.narrowing;
    }
}

TEST(Train, ClosedEndCockCutsOffTheTail) {
    sim::TTrainConfig config = Train(60);
    config.closedCockWagon = 40;
    TRig rig(config);
    double tail = rig.train.TailPressure();
    rig.Target(3.5, 0.3);
    rig.RunUntilWaves(30000);
    rig.Run(30000);
    // The wagons behind the cock neither follow the braking (only their own
    // leak lowers them) nor get its wave.
    EXPECT_LT(tail - rig.train.TailPressure(), (5.0 - 3.5) / 3);
    EXPECT_LT(rig.train.PressureAt(40), 3.6);
    EXPECT_TRUE(rig.train.HeadWave());
    EXPECT_FALSE(rig.train.TailWave());
    rig.train.AckHeadWave();

    // The tail valve vents the cut-off part only: its wave never reaches the
    // head, and the stand does not feed it.
    rig.Target(5.0, 0.3);
    rig.Run(60000);
    double flow = rig.train.Flow();
    rig.train.OpenTailValve();
    rig.Run(8000);
    EXPECT_TRUE(rig.train.TailWave());
    EXPECT_FALSE(rig.train.HeadWave());
    EXPECT_NEAR(rig.train.Flow(), flow, 2.0);
}

TEST(Train, IntensiveLeakOpensAtItsTime) {
    sim::TTrainConfig config = Train(60);
    config.intensiveLeak = 300;
    config.intensiveLeakWagon = 10;
    config.intensiveLeakStart = 90;  // seconds after the start; the rig settles for 60
    TRig rig(config);
    double before = rig.train.Flow();
    rig.Run(40000);
    EXPECT_GT(rig.train.Flow(), before + 300 * 3.5);
    rig.train.SetIntensiveLeak(0);
    rig.Run(150000);
    EXPECT_NEAR(rig.train.Flow(), before, 2.0);
}

TEST(Train, LongGapsAndOddInputStayBounded) {
    sim::TTrainConfig config = Train(400);
    sim::TTrain train(config, 1000);
    train.Advance(1000 + 24ull * 3600 * 1000, 5.0);  // a simulator left alone for a day
    for (int w = 1; w <= 400; ++w) {
        ASSERT_TRUE(std::isfinite(train.PressureAt(w)));
        ASSERT_GE(train.PressureAt(w), 0.0);
        ASSERT_LE(train.PressureAt(w), 5.0 + 1e-9);
    }
    train.Advance(500, -3.0);  // time going back and a negative outlet change nothing harmful
    EXPECT_EQ(train.Now(), 1000 + 24ull * 3600 * 1000);
    EXPECT_EQ(train.HeadPressure(), 0.0);
    EXPECT_EQ(train.PressureAt(0), train.PressureAt(1));
    EXPECT_EQ(train.PressureAt(1000), train.TailPressure());

    // Faults placed where the train has no wagon are left out.
    sim::TTrainConfig odd = Train(10);
    odd.closedCockWagon = 10;
    odd.narrowingWagon = -3;
    odd.sensitiveWagon = 11;
    odd.waveSpeedUp = 0;  // no speed at all: the slowest wave there is, 1 m/s
    sim::TTrain oddTrain(odd, 0);
    EXPECT_EQ(oddTrain.Config().closedCockWagon, 0);
    EXPECT_EQ(oddTrain.Config().narrowingWagon, 0);
    EXPECT_EQ(oddTrain.Config().sensitiveWagon, 0);
    oddTrain.Fill(5.0);
    oddTrain.OpenTailValve();
    oddTrain.Advance(1000, 5.0);
    EXPECT_FALSE(oddTrain.HeadWave());
    oddTrain.Advance(141000, 5.0);
    EXPECT_EQ(oddTrain.HeadWave(), 140000u);

    sim::TTrain single(Train(1), 0);  // one wagon: one cell, the blocks 14 m apart
    single.Advance(1000, 5.0);
    EXPECT_EQ(single.TailPressure(), 5.0);
    single.OpenTailValve();
    single.Advance(1100, 5.0);
    EXPECT_EQ(single.TailWave(), 1000u);
    EXPECT_EQ(single.HeadWave(), 1050u);
}

TEST(Train, SameScenarioSameResult) {
    sim::TTrainConfig config = Train(60);
    config.sensitiveWagon = 23;
    TRig a(config), b(config);
    for (TRig* r : {&a, &b}) {
        r->Target(4.3, 0.005);
        r->Run(120000);
    }
    EXPECT_EQ(a.train.Flow(), b.train.Flow());
    EXPECT_EQ(a.train.TailPressure(), b.train.TailPressure());
    EXPECT_EQ(a.train.HeadWave(), b.train.HeadWave());

    // A wandering meter wanders the same way for the same seed, within its bound.
    sim::TTrainConfig noisy = Train(60);
    noisy.flowNoise = 10;
    noisy.seed = 7;
    TRig quiet(Train(60)), first(noisy), second(noisy);
    noisy.seed = 8;
    TRig other(noisy);
    int differ = 0;
    for (int i = 0; i < 50; ++i) {
        for (TRig* r : {&quiet, &first, &second, &other}) r->Run(kStepMs);
        EXPECT_EQ(first.train.Flow(), second.train.Flow());
        EXPECT_LE(std::abs(first.train.Flow() - quiet.train.Flow()), 10.0 + 1e-6);
        differ += first.train.Flow() != other.train.Flow();
    }
    EXPECT_GT(differ, 40);
}
