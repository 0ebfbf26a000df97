#include "service/Calibration.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/Ini.h"
#include "stand/Channel.h"
#include "testutil/TempDir.h"

namespace {

// A brake pipe behind a regulator: the pressure moves towards the set-point
// at 1 atm/s with a large flow while it moves; the sensor reports
// true × gain + offset. Time runs in 100 ms steps of simulated clock.
struct Pipe {
    double gain = 1.05;
    double offset = 0.0;
    double truePressure = 0.0;
    double target = 0.0;
    double leakFlow = 0.0;  // flow that never stops, a burst hose
    int commands = 0;
    bool lastKeep = false;
    uint64_t now = 1000;

    void Command(const stand::TTargetRequest& r) {
        target = r.Target;
        lastKeep = r.Keep;
        ++commands;
    }
    double Reading() const { return truePressure * gain + offset; }
    double Flow() const {
        return std::fabs(truePressure - target) > 0.01 ? 900.0 + leakFlow : 20.0 + leakFlow;
    }
    void Advance() {
        now += 100;
        const double step = 0.1;
        if (std::fabs(target - truePressure) <= step) truePressure = target;
        else truePressure += target > truePressure ? step : -step;
    }
    // Runs until the calibration ends or simulated time passes the limit.
    void Run(service::TCalibration& cal, uint64_t limitMs = 600000) {
        const uint64_t end = now + limitMs;
        while (cal.Running() && now < end) {
            Advance();
            cal.Update(Reading(), Flow(), now);
        }
    }
};

struct Fixture {
    stand::TChannel channel;
    Pipe pipe;
    service::TCalibration cal{channel, [this](const stand::TTargetRequest& r) { pipe.Command(r); }};
};

TEST(Calibration, SensorReadingHighIsCorrectedAtEveryPoint) {
    for (const double gain : {1.05, 0.95}) {
        Fixture f;
        f.pipe.gain = gain;
        f.pipe.offset = 0.02;
        f.cal.Start({}, f.pipe.now);
        EXPECT_FALSE(f.channel.PressDevice.Correlator.Enabled);
        f.pipe.Run(f.cal);

        ASSERT_FALSE(f.cal.Running());
        EXPECT_EQ(f.cal.Error(), "");
        EXPECT_TRUE(f.cal.Unsaved());
        EXPECT_EQ(f.cal.Points().Count(), 2);  // the zero is approached, not measured
        EXPECT_DOUBLE_EQ(f.pipe.target, 0.0);  // let down at the end
        EXPECT_TRUE(f.channel.PressDevice.Correlator.Enabled);
        for (const double truth : {2.0, 5.0, 3.5}) {
            const double corrected =
                f.channel.PressDevice.Correlator.Apply(truth * gain + 0.02);
            EXPECT_NEAR(corrected, truth, 0.05) << "gain " << gain << " at " << truth;
        }
    }
}

TEST(Calibration, MeasuresWithTheSetPointCorrectionLeftOff) {
    Fixture f;
    f.cal.Start({}, f.pipe.now);
    EXPECT_FALSE(f.channel.Pid.RunEnable);
    f.pipe.Advance();
    f.cal.Update(f.pipe.Reading(), f.pipe.Flow(), f.pipe.now);
    // A set-point correction chasing the uncorrected reading would pull the
    // pipe off the commanded pressure the points are fitted against.
    EXPECT_TRUE(f.pipe.lastKeep);
    EXPECT_FALSE(f.channel.Pid.RunEnable);
}

TEST(Calibration, FailuresKeepTheOldCurveAndLetThePipeDown) {
    struct Case {
        const char* name;
        service::TCalibrationChoice choice;
        double leakFlow;
        const char* error;
        uint64_t maxMs;
    };
    service::TCalibrationChoice loadOnly;
    loadOnly.Blow = false;
    const Case cases[] = {
        {"one point cannot fit a line", loadOnly, 0.0, "Не удалось получить каллибровку", 600000},
        // the zero point waits its 5 s first, then 30 s of flow end the run
        {"flow never settles", {}, 5000.0, "Не удалось стабилизироваться", 35500},
    };
    for (const Case& c : cases) {
        Fixture f;
        curves::TCurveList old;
        old.Add({-100.0, {0.5, 2.0}});
        f.channel.PressDevice.Correlator.SetCurves(old);
        f.pipe.leakFlow = c.leakFlow;
        const uint64_t started = f.pipe.now;
        f.cal.Start(c.choice, started);
        f.pipe.Run(f.cal);

        EXPECT_FALSE(f.cal.Running()) << c.name;
        EXPECT_EQ(f.cal.Error(), c.error) << c.name;
        EXPECT_LE(f.pipe.now - started, c.maxMs) << c.name;
        EXPECT_FALSE(f.cal.Unsaved()) << c.name;
        EXPECT_DOUBLE_EQ(f.channel.PressDevice.Correlator.Apply(1.0), 2.5) << c.name;
        EXPECT_TRUE(f.channel.PressDevice.Correlator.Enabled) << c.name;
        EXPECT_DOUBLE_EQ(f.pipe.target, 0.0) << c.name;
    }
}

TEST(Calibration, WaitsOneSecondPerAtmosphereOfTravelBeforeTheFlowCheck) {
    Fixture f;
    f.cal.Start({}, f.pipe.now);
    // Through the zero point quickly: the pipe is already at 0.
    while (f.cal.PointIndex == 0) {
        f.pipe.Advance();
        f.cal.Update(f.pipe.Reading(), f.pipe.Flow(), f.pipe.now);
    }
    f.pipe.truePressure = 0.0;
    f.pipe.gain = 1.0;
    f.pipe.Advance();
    f.cal.Update(f.pipe.Reading(), f.pipe.Flow(), f.pipe.now);  // state 0: command 5.0
    ASSERT_EQ(f.cal.CalState, 1);
    ASSERT_DOUBLE_EQ(f.pipe.target, 5.0);
    const uint64_t entered = f.pipe.now;
    while (f.cal.CalState == 1) {
        f.pipe.Advance();
        f.cal.Update(f.pipe.Reading(), f.pipe.Flow(), f.pipe.now);
    }
    EXPECT_GT(f.pipe.now - entered, 5000u);
    EXPECT_LE(f.pipe.now - entered, 5100u);
}

TEST(Calibration, StopLetsThePipeDownAndKeepsTheCurve) {
    Fixture f;
    f.cal.Start({}, f.pipe.now);
    for (int i = 0; i < 150; ++i) {
        f.pipe.Advance();
        f.cal.Update(f.pipe.Reading(), f.pipe.Flow(), f.pipe.now);
    }
    ASSERT_TRUE(f.cal.Running());
    f.cal.Stop();
    EXPECT_FALSE(f.cal.Running());
    EXPECT_DOUBLE_EQ(f.pipe.target, 0.0);
    EXPECT_FALSE(f.pipe.lastKeep);  // the ordinary set-point switches corrections back on
    EXPECT_EQ(f.channel.PressDevice.Correlator.Curves.Count(), 0);
    EXPECT_TRUE(f.channel.PressDevice.Correlator.Enabled);
}

TEST(Calibration, SavedCurveIsReadByTheChannelAtStart) {
    testutil::TempDir dir;
    Fixture f;
    f.cal.Start({}, f.pipe.now);
    f.pipe.Run(f.cal);
    ASSERT_EQ(f.cal.Error(), "");

    platform::TIniFile ini(dir.File("config.ini"));
    ASSERT_TRUE(f.cal.Save(ini, 2, 3));
    EXPECT_FALSE(f.cal.Unsaved());

    platform::TIniFile reread(dir.File("config.ini"));
    stand::TChannel fresh;
    ASSERT_TRUE(fresh.Load(reread, "Controler2_Channel3"));
    EXPECT_NEAR(fresh.PressDevice.Correlator.Apply(5.0 * 1.05), 5.0, 0.05);
    ASSERT_NE(fresh.PressDevice.Correlator.Factory, nullptr);
    EXPECT_EQ(fresh.PressDevice.Correlator.Factory->Points.Count(), 2);
}

}  // namespace
