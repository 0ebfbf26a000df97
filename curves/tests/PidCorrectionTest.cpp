/*
 * Drives the PID step by step on a manual clock, so elapsed times are exact to the millisecond.
 * The fixture sets the target to 5.0 and a set-point time 10 seconds back, which lets the first
 * Step run. Later steps in a test need either a clock advance beyond the interval or a Restart.
 * The last test reads the tuning from ini text and needs no clock.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestIni.h"
#include "curves/PidCorrection.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

namespace {

using curves::TPidCorrection;

// A PID whose set-point changed long enough ago for corrections to run.
class PidTest : public ::testing::Test {
protected:
    PidTest() : guard_(clock_) {
        pid_.Base = 5.0;
        clock_.Set(100000);
        // Ten seconds exceed the default wait of 3 seconds after a set-point change.
        setTime_ = clock_.NowMs() - 10000;
    }
    // Members are built in declaration order and destroyed in reverse, so clock_ has to stand
    // before guard_, which is constructed from it.
    platform::ManualClock clock_;
    platform::ScopedClock guard_;
    TPidCorrection pid_;
    uint64_t setTime_ = 0;
};

TEST_F(PidTest, FirstStepOutputs) {
    struct Case { double x; double integral; double expected; const char* why; };
    // With the defaults, the reading 4.98 is the row inside Nearly (0.05), so its error 0.02
    // enters the integral and adds 0.2 * 0.02. The reading 3.0 is the row beyond Far (0.3) and is
    // damped.
    const Case cases[] = {
        {4.9, 0.0, 0.1 * 0.1, "a = 0.1: proportional only"},
        {5.1, 0.0, -0.1 * 0.1, "pressure above the wanted one"},
        {3.0, 0.0, 0.1 * 2.0 * std::exp(-(2.0 - 0.3) / 0.3), "far away: damped"},
        {4.98, 0.02, 0.1 * 0.02 + 0.2 * 0.02, "near: the integral joins in"},
        {5.0, 0.0, 0.0, "on target"},
    };
    for (const Case& c : cases) {
        // The clock stands still in this loop, so without the restart the interval check would
        // refuse the second case.
        pid_.Restart();
        const curves::TPidStep step = pid_.Step(c.x, setTime_);
        ASSERT_TRUE(step.Done) << c.why;
        EXPECT_NEAR(step.Output, c.expected, 1e-12) << c.why;
        EXPECT_NEAR(pid_.Integral, c.integral, 1e-12) << c.why;
        EXPECT_DOUBLE_EQ(pid_.LastOutput, step.Output);
    }
    pid_.Restart();
    // 0.1 * 2 * exp(-5.67) is about 0.00069, a figure that does not repeat the formula in the
    // table.
    EXPECT_NEAR(pid_.Step(3.0, setTime_).Output, 0.0007, 0.0001);
}

TEST_F(PidTest, OutputIsBoundedBothWays) {
    for (double sign : {1.0, -1.0}) {
        pid_.Restart();
        // The error is 0 at x = 5.0, so the output is the integral part alone: 0.2 * 10 = 2, cut
        // to the limit 0.3.
        pid_.Integral = 10.0 * sign;
        const auto step = pid_.Step(5.0, setTime_);
        ASSERT_TRUE(step.Done);
        EXPECT_DOUBLE_EQ(step.Output, 0.3 * sign);
    }
}

TEST_F(PidTest, DifferentialTermUsesThePreviousError) {
    pid_.Kd = 1.0;
    pid_.Kp = 0.0;
    pid_.Ki = 0.0;
    // After a fresh start PrevError is 0, so the whole first error of 0.1 counts as change.
    EXPECT_NEAR(pid_.Step(4.9, setTime_).Output, 0.1, 1e-12);
    // Two seconds clear the 1.5 second interval. The length does not enter the result, because the
    // difference is not divided by time.
    clock_.Advance(2000);
    EXPECT_NEAR(pid_.Step(4.8, setTime_).Output, 0.1, 1e-12);  // 0.2 - 0.1
}

TEST_F(PidTest, CorrectionsAreSpacedAndWaitForTheSetPoint) {
    EXPECT_TRUE(pid_.Step(4.9, setTime_).Done);
    clock_.Advance(1000);
    const auto early = pid_.Step(4.9, setTime_);
    EXPECT_FALSE(early.Done);
    // -10.0 is the Output of a default TPidStep, so callers have to look at Done before using it.
    EXPECT_DOUBLE_EQ(early.Output, -10.0);
    // Refused calls leave LastCorrection alone, so the two advances add up to 1.5 s since the
    // first correction.
    clock_.Advance(500);  // exactly 1.5 s: not yet
    EXPECT_FALSE(pid_.Step(4.9, setTime_).Done);
    clock_.Advance(1);
    EXPECT_TRUE(pid_.Step(4.9, setTime_).Done);

    // A fresh set-point: nothing for TimeNoCorection seconds (strictly).
    pid_.Restart();
    // The restart has zeroed LastCorrection, so the wait after the set-point change is the check
    // that decides the next two calls.
    const uint64_t fresh = clock_.NowMs();
    clock_.Advance(3000);
    EXPECT_FALSE(pid_.Step(4.9, fresh).Done);
    clock_.Advance(1);
    EXPECT_TRUE(pid_.Step(4.9, fresh).Done);
    // A set time ahead of the clock is not "long ago".
    clock_.Advance(5000);
    // The signed difference is -60 s here; an unsigned one would look like a huge wait and let the
    // step run.
    EXPECT_FALSE(pid_.Step(4.9, clock_.NowMs() + 60000).Done);
}

TEST_F(PidTest, SwitchedOffOrWithoutReadingNothingHappens) {
    pid_.RunEnable = false;
    EXPECT_FALSE(pid_.Step(4.9, setTime_).Done);
    pid_.RunEnable = true;
    pid_.Enable = false;
    EXPECT_FALSE(pid_.Step(4.9, setTime_).Done);
    pid_.Enable = true;
    // -10.0 counts as a lost reading; taken as a pressure it would have produced a correction.
    EXPECT_FALSE(pid_.Step(-10.0, setTime_).Done);
    EXPECT_EQ(pid_.LastCorrection, 0u);  // a lost reading does not use up the interval
    // The clock has not moved since the refused calls, so this success shows that none of them set
    // the stamp.
    EXPECT_TRUE(pid_.Step(4.9, setTime_).Done);
}

TEST_F(PidTest, RestartForgetsHistory) {
    // The error 0.02 lies within Nearly, so this step leaves a non-zero integral for the restart
    // to clear.
    pid_.Step(4.98, setTime_);
    ASSERT_NE(pid_.Integral, 0.0);
    pid_.Restart();
    EXPECT_EQ(pid_.Integral, 0.0);
    EXPECT_EQ(pid_.PrevError, 0.0);
    EXPECT_EQ(pid_.LastOutput, 0.0);
    EXPECT_EQ(pid_.LastCorrection, 0u);
}

TEST(PidSettings, KeysDefaultsAndBadValues) {
    testutil::TempDir dir;
    platform::TIniFile ini(testutil::WriteIni(dir,
        "[Pid]\nKi=0,4\nKd=0.05\nIntervalCorection=abc\nEnable=0\nTimeNoCorection=2,5\n"
        "MaxCorection=-1\ndivFar=0.6\nNearly=\nFar=0,5\nDivNearly=7\nUseLog=1\n"));
    TPidCorrection pid;
    // A null ini returns false before any key is read, so Ki still has its default below.
    EXPECT_FALSE(pid.ReadPid(nullptr));
    EXPECT_DOUBLE_EQ(pid.Ki, 0.2);
    ASSERT_TRUE(pid.ReadPid(&ini));
    EXPECT_DOUBLE_EQ(pid.Ki, 0.4);
    EXPECT_DOUBLE_EQ(pid.Kd, 0.05);
    EXPECT_DOUBLE_EQ(pid.IntervalCorection, 1.5);  // unreadable: default
    EXPECT_FALSE(pid.Enable);
    EXPECT_DOUBLE_EQ(pid.TimeNoCorection, 2.5);
    EXPECT_DOUBLE_EQ(pid.Kp, 0.1);                 // missing: default
    EXPECT_DOUBLE_EQ(pid.MaxCorection, 0.3);       // impossible: default
    EXPECT_DOUBLE_EQ(pid.divFar, 0.6);
    // The key exists with an empty value, and that keeps the default just as a missing key does.
    EXPECT_DOUBLE_EQ(pid.Nearly, 0.05);
    EXPECT_DOUBLE_EQ(pid.Far, 0.5);
    EXPECT_EQ(pid.DivNearly, 7);
    EXPECT_TRUE(pid.UseLog);
    // ReadPid does not touch RunEnable, so it stays on even though the file sets Enable to 0.
    EXPECT_TRUE(pid.RunEnable);
}

}  // namespace
