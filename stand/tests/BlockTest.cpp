/*
 * Checks the block, its curve and the regulator under a clock that moves only when a test advances
 * it. This lets the age and expiry limits be tested to the millisecond. The settings test works on
 * a real ini file in a temporary directory and reads it back through a second object. The tables
 * of cases give the input beside the expected result.
 */
#include <gtest/gtest.h>

#include "../../curves/tests/TestIni.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "stand/Itv.h"
#include "stand/Mi.h"
#include "stand/MiValues.h"

namespace {

using stand::TMi;

// Members are built in the order they are declared, so clock_ must stay above guard_, which takes
// it in its constructor.
class BlockTest : public ::testing::Test {
protected:
    BlockTest() : guard_(clock_) {}
    // Starts above zero because an arrival tick of 0 would be taken for an empty one.
    platform::ManualClock clock_{100000};
    platform::ScopedClock guard_;
};

// Covers both edges of the scale. 1265 gives 2.15 / 2.3, or 93.5 before rounding down to 93, and
// 1279 already rounds up to 100 just below the upper limit.
TEST_F(BlockTest, BatteryPercent) {
    struct Case { int millivolts; int percent; };
    const Case cases[] = {
        {1000, -1}, {1049, -1}, {1050, 0}, {1150, 43}, {1265, 93}, {1279, 100}, {1280, 100}, {1300, 100},
    };
    for (const Case& c : cases) {
        TMi mi;
        mi.SetBattery(c.millivolts);
        EXPECT_EQ(mi.Battery, c.percent) << c.millivolts;
    }
}

TEST_F(BlockTest, SamplesArrivalsAndGoodCount) {
    TMi mi;
    EXPECT_EQ(mi.GoodSamples(), 0);
    mi.AddBlockSample(5.0, 0.5, -1);
    // The raw 0.5 is converted to 5.0; that it equals the sample time is a coincidence of the
    // chosen numbers.
    EXPECT_DOUBLE_EQ(mi.LastValue, 5.0);
    EXPECT_DOUBLE_EQ(mi.SampleTime, 5.0);
    clock_.Advance(1000);
    mi.AddBlockSample(6.0, -10, -1);     // no value: an empty arrival
    mi.SetNote("Нет ответа от Радиосервера");
    EXPECT_EQ(mi.Note, "Нет ответа от Радиосервера");
    mi.AddBlockSample(7.0, 0.49, -1);
    // Four arrivals are recorded by now, but the missing value and the note both count as empty.
    EXPECT_EQ(mi.GoodSamples(), 2);
    clock_.Advance(9000);                // the first is now 10 s old
    // The arrival of 9 s ago is the only one left.
    EXPECT_EQ(mi.GoodSamples(), 1);
    clock_.Advance(1000);
    EXPECT_EQ(mi.GoodSamples(), 0);
    for (int i = 0; i < 12; ++i) mi.AddBlockSample(8.0, 0.5, -1);
    EXPECT_EQ(mi.GoodSamples(), 10);     // only ten are kept
}

TEST_F(BlockTest, WaveTimeReachesTheReport) {
    TMi mi;
    mi.AddBlockSample(1.0, 0.5, 5000);
    EXPECT_EQ(mi.StendBy.WaveTime, 5000);
    // Arming alone is not enough for standby before the delay has passed; the reset forces it at
    // once and forgets the wave time.
    mi.StendBy.SetArmed(true);
    mi.ResetStandBy();
    EXPECT_TRUE(mi.StendBy.IsStandBy());
    EXPECT_EQ(mi.StendBy.WaveTime, -1);
}

// The number and each byte are written in decimal after a star, so 0x64 appears as 100.
TEST_F(BlockTest, IdentityQueuesATransparentCommand) {
    TMi mi;
    mi.Number = 3;
    mi.SetIdentity(12, {0x64, 7, 255});
    EXPECT_EQ(mi.Identity, "*12*100*7*255");
    EXPECT_EQ(mi.Number, -10);
    EXPECT_EQ(mi.LastNumber, 12);
    EXPECT_TRUE(mi.IdentityFresh);

    mi.Identity = "ANS_64_64_01_2A";  // an answer as the stand stores it
    // Field 0 is the 01 after the prefix, and the two hex fields are joined into 0x012A. Asking
    // for fields 1 to 5 runs past the end and gives no value.
    const auto value = mi.IdentityValue(0, 1);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 0x012A);
    EXPECT_FALSE(mi.IdentityValue(1, 5));
}

TEST_F(BlockTest, WaveArmExpiresAfterAMinute) {
    TMi mi;
    EXPECT_FALSE(mi.WaveStillArmed());
    mi.ArmWave(true);
    // Exactly 60000 ms is still within the limit; one more millisecond ends it.
    clock_.Advance(60000);
    EXPECT_TRUE(mi.WaveStillArmed());
    EXPECT_TRUE(mi.WaveArmed);
    clock_.Advance(1);
    EXPECT_TRUE(mi.WaveStillArmed());  // the state before the check
    EXPECT_FALSE(mi.WaveArmed);
    EXPECT_FALSE(mi.WaveStillArmed());
    mi.ArmWave(true);
    mi.ArmWave(false);
    EXPECT_FALSE(mi.WaveStillArmed());
}

// The head has a window only in the shared section and takes 3 from there, while the tail's own 6
// replaces the shared 3.
TEST_F(BlockTest, SettingsComeFromMiSettingThenTheOwnSection) {
    testutil::TempDir dir;
    const std::string path = testutil::WriteIni(dir,
        "[MiSetting]\nHeadMi_WindowFiltr=3\nEndMi_WindowFiltr=3\n"
        "[Controler0_Channel0]\nEndMi_WindowFiltr=6\n");
    platform::TIniFile ini(path);
    TMi head;
    TMi tail;
    head.ReadSettings(ini, "Controler0_Channel0", "HeadMi_");
    tail.ReadSettings(ini, "Controler0_Channel0", "EndMi_");
    EXPECT_EQ(head.WindowSize, 3);
    EXPECT_EQ(tail.WindowSize, 6);

    tail.WriteSettings(ini, "Controler0_Channel0", "EndMi_");
    platform::TIniFile back(path);
    // Saving goes to the shared section, so its 3 has become 6.
    EXPECT_EQ(back.ReadInteger("MiSetting", "EndMi_WindowFiltr", 0), 6);
    EXPECT_EQ(back.ReadInteger("Controler0_Channel0", "EndMi_WindowFiltr", 0), 6);
    // The filter switch is stored in a section whose name is the section and prefix joined.
    EXPECT_TRUE(back.ValueExists("MiSettingEndMi_", "FIRFlterUse"));
    EXPECT_FALSE(back.SectionExists("Controler0_ChannelEndMi_"));
}

TEST_F(BlockTest, CurveAppendsWithConversion) {
    stand::TMiValues radio;
    radio.AddPoint(false, 1.0, 0.45);
    radio.AddPoint(false, 2.0, -10.0);
    TMi mi;
    EXPECT_EQ(mi.Curve.AppendFrom(radio, true), 2);
    // The second append skips conversion, so the same points follow in raw form: 0.45 beside the
    // earlier 4.5. The -10 comes through conversion unchanged.
    EXPECT_EQ(mi.Curve.AppendFrom(radio, false), 4);
    struct Case { int index; double time; double value; };
    const Case cases[] = {{0, 1.0, 4.5}, {1, 2.0, -10.0}, {2, 1.0, 0.45}, {3, 2.0, -10.0}};
    for (const Case& c : cases) {
        const auto p = mi.Curve.GetPoint(c.index);
        ASSERT_TRUE(p);
        EXPECT_DOUBLE_EQ(p->Time, c.time);
        EXPECT_DOUBLE_EQ(p->Value, c.value);
    }
    EXPECT_FALSE(mi.Curve.GetPoint(4));
    EXPECT_FALSE(mi.Curve.GetPoint(-1));
    EXPECT_EQ(mi.Curve.AppendFrom(mi.Curve, false), 8);  // onto itself: doubles once
    mi.Curve.Clear();
    EXPECT_EQ(mi.Curve.Count(), 0);
}

TEST_F(BlockTest, RegulatorOutputIsSentOnlyWhenChangedAndNotZero) {
    stand::TItv itv;
    EXPECT_EQ(itv.SetTime, clock_.NowMs());
    EXPECT_DOUBLE_EQ(itv.Target, 1.0);
    struct Case { double x; uint8_t send; double output; };
    // The steps run on one object, so each expected result depends on the output left by the step
    // before.
    const Case steps[] = {
        {0.0, 0, 0.0},   // unchanged
        {2.5, 1, 2.5},
        {2.5, 0, 2.5},   // same again: the pending send is dropped
        {0.0, 0, 0.0},   // a change to 0 is stored, not sent
        {-1.0, 1, -1.0},
    };
    for (const Case& c : steps) {
        itv.SetOutput(c.x);
        EXPECT_EQ(itv.SendOutput, c.send) << c.x;
        EXPECT_DOUBLE_EQ(itv.Output, c.output) << c.x;
    }
    EXPECT_DOUBLE_EQ(itv.Convert(1000), -10.0);  // the regulator reads nothing
}

}  // namespace
