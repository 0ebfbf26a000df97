/*
 * Checks the detector that decides whether a value has settled. Add() stores a sample with its
 * tick unless the last stored one is less than 900 ms old, and the list slides as new samples come
 * in. IsStable() weighs the spread from Range() and the slope from Angle() against PorogStab and
 * AngleStabylity, by the normal rule or by that of the low mode. Further tests cover the
 * statistics and the ini settings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../curves/tests/TestIni.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "stand/Stability.h"

namespace {

using stand::TStabylity;

class StabilityTest : public ::testing::Test {
protected:
    StabilityTest() : guard_(clock_) {}

    // One value per second, as a device polled ten times a second leaves it.
    void Feed(const std::vector<double>& values) {
        for (double v : values) {
            stab_.Add(v);
            clock_.Advance(1000);
        }
    }
    static std::vector<double> Ramp(int n, double start, double perSecond) {
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(start + perSecond * i);
        return v;
    }

    platform::ManualClock clock_{50000};
    platform::ScopedClock guard_;
    TStabylity stab_;
};

TEST_F(StabilityTest, ConstantValueIsStableFromTheWindowsLastSample) {
    for (int i = 1; i <= 12; ++i) {
        Feed({5.0});
        // The default window is 10, so nine samples are too few and the tenth one settles it.
        EXPECT_EQ(stab_.IsStable(), i >= 10) << i;
    }
    // The list slides at about the window plus one.
    Feed(std::vector<double>(20, 5.0));
    EXPECT_EQ(stab_.SampleCount(), 11);
    const auto angle = stab_.Angle();
    EXPECT_TRUE(angle.Ok);
    EXPECT_DOUBLE_EQ(angle.Degrees, 0.0);
}

// A held reading is flat whatever its value and however unevenly the polls
// fall: with the default tolerance of 0 degrees it must count as stable, and
// its angle must be exactly 0, not a rounding residue of the sums.
TEST_F(StabilityTest, HeldReadingIsExactlyFlatAtUnevenPolls) {
    struct Case {
        double value;
        std::vector<int> gapsMs;  // between stored samples, cycled
    };
    const Case cases[] = {
        {4.9983, {900, 1000, 1100}},
        {5.7012, {913, 987, 1041, 1150}},
        {0.1 + 0.2, {901}},
        {345.25, {1000, 999, 1003}},
        {-0.0031, {1200, 950}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TStabylity s;
        for (int i = 0; i < 14; ++i) {
            ASSERT_TRUE(s.Add(c.value).has_value());
            // The added millisecond keeps each gap above the 900 ms limit, so all fourteen samples
            // are stored.
            clock_.Advance(uint64_t(c.gapsMs[size_t(i) % c.gapsMs.size()]) + 1);
        }
        const auto angle = s.Angle();
        EXPECT_TRUE(angle.Ok);
        // Compared exactly, because with the tolerance at 0 degrees even the smallest residue
        // would make the value unstable.
        EXPECT_EQ(angle.Degrees, 0.0);
        EXPECT_TRUE(s.IsStable());
    }
}

TEST_F(StabilityTest, SamplesCloserThan900MsAreIgnored) {
    ASSERT_TRUE(stab_.Add(1.0));
    clock_.Advance(500);
    EXPECT_FALSE(stab_.Add(2.0));
    clock_.Advance(399);  // 899 ms: still too soon
    EXPECT_FALSE(stab_.Add(2.0));
    // The gap counts from the last stored sample and not from the refused ones: 500 + 399 + 1 =
    // 900 ms after the first.
    clock_.Advance(1);
    const auto stored = stab_.Add(3.0);
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->Value, 3.0);
    EXPECT_EQ(stored->Tick, clock_.NowMs());
    EXPECT_EQ(stab_.SampleCount(), 2);
}

// The angle is the arctangent of the change per second: 0.01 gives 0.5729 degrees and 1.0 gives
// 45. The limit applies to the size of the angle, so a falling line is judged like a rising one.
// PorogStab stays at its default of 1000, which leaves the decision to the angle.
TEST_F(StabilityTest, AngleOfARampAndTheNormalRule) {
    struct Case { double perSecond; double angleLimit; double degrees; bool stable; };
    const Case cases[] = {
        {0.01, 0.5, 0.5729, false},
        {0.01, 0.6, 0.5729, true},
        {-0.01, 0.6, -0.5729, true},
        {1.0, 60.0, 45.0, true},
        {1.0, 44.0, 45.0, false},
    };
    for (const Case& c : cases) {
        stab_.Clear();
        stab_.AngleStabylity = c.angleLimit;
        Feed(Ramp(10, 3.0, c.perSecond));
        const auto angle = stab_.Angle();
        ASSERT_TRUE(angle.Ok);
        EXPECT_NEAR(angle.Degrees, c.degrees, 1e-3) << c.perSecond;
        EXPECT_EQ(stab_.IsStable(), c.stable) << c.perSecond << " " << c.angleLimit;
    }
}

TEST_F(StabilityTest, SpreadAboveThePorogIsNotStable) {
    stab_.PorogStab = 0.05;
    Feed({5.0, 5.1, 5.0, 5.1, 5.0, 5.1, 5.0, 5.1, 5.0, 5.1});
    // Alternating pairs tilt a fitted line slightly, so the angle limit is opened to 5 degrees and
    // the spread decides alone.
    stab_.AngleStabylity = 5.0;
    EXPECT_NEAR(stab_.Range(), 0.1, 1e-12);
    EXPECT_FALSE(stab_.IsStable());
    stab_.PorogStab = 0.1;
    EXPECT_TRUE(stab_.IsStable());
}

TEST_F(StabilityTest, LowModeTable) {
    struct Case { double perSecond; bool lowMode; bool stable; const char* why; };
    // A range of 1.5 x PorogStab: flat with noise, or a steep ramp.
    const Case cases[] = {
        {0.0, false, false, "normal rule: range too wide"},
        {0.0, true, true, "low mode: flat line may spread twice as far"},
        {1.0, true, false, "low mode: steep ramp over the porog"},
    };
    for (const Case& c : cases) {
        stab_.Clear();
        stab_.UseLowModeStab = c.lowMode;
        stab_.AngleStabylity = 1.0;
        std::vector<double> values;
        if (c.perSecond == 0.0) {
            values = {5.0, 6.5, 5.0, 6.5, 5.0, 6.5, 6.5, 5.0, 6.5, 5.0};  // symmetric: slope 0
            stab_.PorogStab = 1.0;
        } else {
            // A range of 9 lies above the porog of 6 but below twice that, so it is the 45 degree
            // slope, far over the limit of 1, that makes low mode refuse it.
            values = Ramp(10, 5.0, c.perSecond);  // range 9
            stab_.PorogStab = 6.0;
        }
        Feed(values);
        EXPECT_EQ(stab_.IsStable(), c.stable) << c.why;
    }
    // Low mode: a narrow band counts whatever its slope.
    stab_.Clear();
    stab_.UseLowModeStab = true;
    stab_.AngleStabylity = 0.0;
    stab_.PorogStab = 10.0;
    // The range of 9 is inside the porog of 10, which is enough in this mode although the slope is
    // 45 degrees and the limit 0.
    Feed(Ramp(10, 0.0, 1.0));
    EXPECT_TRUE(stab_.IsStable());
}

TEST_F(StabilityTest, EmptyAndSingleSample) {
    // An empty list gives a range far above the default PorogStab of 1000, so it cannot pass as
    // settled.
    EXPECT_DOUBLE_EQ(stab_.Range(), 200000.0);
    EXPECT_FALSE(stab_.IsStable());
    EXPECT_FALSE(stab_.Angle().Ok);
    EXPECT_DOUBLE_EQ(stab_.Angle().Degrees, 90.0);
    EXPECT_DOUBLE_EQ(stab_.StdDev(), 0.0);
    EXPECT_DOUBLE_EQ(stab_.Trend(), 100.0);
    stab_.WindowStabylity = 1;
    stab_.UseLowModeStab = true;
    stab_.AngleStabylity = 0.0;
    Feed({4.0});
    EXPECT_FALSE(stab_.Angle().Ok);
    EXPECT_TRUE(stab_.IsStable());   // low mode: one value has no spread
    stab_.UseLowModeStab = false;
    EXPECT_FALSE(stab_.IsStable());  // normal rule needs an angle
}

TEST_F(StabilityTest, TerminalStatistics) {
    Feed({1.0, 3.0, 1.0, 3.0});
    // The values all lie 1 away from their mean of 2, and the sum of squares is divided by 4;
    // dividing by 3 would give 1.155.
    EXPECT_NEAR(stab_.StdDev(), 1.0, 1e-12);
    // Newest has rank 1: values rising with time fall with rank.
    stab_.Clear();
    Feed({1.0, 2.0, 3.0, 4.0});
    EXPECT_NEAR(stab_.Trend(), -1.0, 1e-9);
    // A steep ramp has no meaningful spread.
    stab_.Clear();
    Feed(Ramp(10, 0.0, 10.0));
    EXPECT_DOUBLE_EQ(stab_.StdDev(), 0.0);
    stab_.Delete(0);
    stab_.Delete(99);
    // Ten samples less the one at index 0; index 99 does not exist and is ignored.
    EXPECT_EQ(stab_.SampleCount(), 9);
}

TEST(StabilitySettings, KeysDefaultsAndBadWindow) {
    testutil::TempDir dir;
    const std::string path = testutil::WriteIni(dir,
        "[Stability]\nKrt_WindowStabylity=5\nKrt_AngleStabylity=0,5\nKrt_PorogStab=0.02\nKrt_UseLowModeStab=1\n"
        "Flow_WindowStabylity=0\nFlow_AngleStabylity=x\n"
        "HeadMi_WindowStabylity=-3\n");
    platform::TIniFile ini(path);
    TStabylity krt;
    krt.ReadSettings(ini, "Stability", "Krt_");
    EXPECT_EQ(krt.WindowStabylity, 5);
    EXPECT_DOUBLE_EQ(krt.AngleStabylity, 0.5);
    EXPECT_DOUBLE_EQ(krt.PorogStab, 0.02);
    EXPECT_TRUE(krt.UseLowModeStab);

    for (const char* prefix : {"Flow_", "HeadMi_"}) {
        TStabylity bad;
        // A value other than the default shows that a missing or unreadable key keeps the current
        // setting, while a window of 0 or below is replaced by 10.
        bad.AngleStabylity = 2.0;
        bad.ReadSettings(ini, "Stability", prefix);
        EXPECT_EQ(bad.WindowStabylity, 10) << prefix;
        EXPECT_DOUBLE_EQ(bad.AngleStabylity, 2.0) << prefix;
        EXPECT_DOUBLE_EQ(bad.PorogStab, 1000.0) << prefix;
        EXPECT_FALSE(bad.UseLowModeStab) << prefix;
    }

    krt.WriteSettings(ini, "Stability", "KrtNM_");
    TStabylity back;
    back.ReadSettings(platform::TIniFile(path), "Stability", "KrtNM_");
    EXPECT_EQ(back.WindowStabylity, 5);
    EXPECT_DOUBLE_EQ(back.AngleStabylity, 0.5);
    EXPECT_DOUBLE_EQ(back.PorogStab, 0.02);
    EXPECT_TRUE(back.UseLowModeStab);
}

}  // namespace
