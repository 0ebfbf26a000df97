/*
 * Checks the path of a sample through a device: AddSample() converts the raw value, the window
 * gives its median, and Filtered() returns that median or, with an active FIR filter, the output
 * of the filter. Filtered values also go on to the stability detector, which keeps about one per
 * second. A manual clock replaces real time, so rates and spacing are exact. The last tests load
 * and store the settings, which are spread over several ini sections.
 */
#include <gtest/gtest.h>

#include <vector>

#include "../../curves/tests/TestIni.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "stand/ReadDevice.h"

namespace {

using stand::TReadDevice;

// Devices of kind 5 read raw x as 10x: samples are given in tenths.
class ReadDeviceTest : public ::testing::Test {
protected:
    ReadDeviceTest() : guard_(clock_) {}
    // Sends the values 100 ms apart. The clock moves after each sample, so on return it already
    // stands at the time of the next one.
    void Feed(TReadDevice& d, const std::vector<double>& values) {
        for (double v : values) {
            d.AddSample(-1, v / 10.0);
            clock_.Advance(100);
        }
    }
    platform::ManualClock clock_{20000};
    // Declared after clock_, because members are initialised in declaration order and the guard
    // takes the clock in the constructor.
    platform::ScopedClock guard_;
};

TEST_F(ReadDeviceTest, MedianOfTheWindow) {
    struct Case { int window; std::vector<double> samples; double median; };
    const Case cases[] = {
        {5, {1, 9, 2, 8}, 8},          // not full: the latest sample
        {5, {1, 9, 2, 8, 3}, 3},
        {5, {1, 9, 2, 8, 3, 7}, 7},    // slides: 9 2 8 3 7
        {4, {4, 1, 3, 2}, 2},          // even: the lower middle
        {3, {5, -10, 5}, 5},           // a lost reading is outvoted
        {2, {1, 9, 5}, 5},             // windows of 1 and 2: the latest
        {1, {1, 9}, 9},
        {0, {1, 9}, 9},                // impossible window: 1
        {-4, {3}, 3},
    };
    for (const Case& c : cases) {
        TReadDevice d(stand::ckBlock);
        d.SetWindow(c.window);
        Feed(d, c.samples);
        EXPECT_DOUBLE_EQ(d.Median(), c.median) << c.window;
        // The FIR filter is off on a new device, so both calls must agree.
        EXPECT_DOUBLE_EQ(d.Filtered(), c.median) << c.window;
        EXPECT_EQ(d.Count, int(c.samples.size()));
    }
}

TEST_F(ReadDeviceTest, FreshDeviceHasNoValue) {
    TReadDevice d;
    EXPECT_DOUBLE_EQ(d.Median(), -10.0);
    EXPECT_DOUBLE_EQ(d.LastValue, -10.0);
    EXPECT_DOUBLE_EQ(d.Filtered(), -10.0);
    d.Fir.SetUse(true);  // the default ten-sample average
    EXPECT_DOUBLE_EQ(d.Filtered(), -10.0);
    d.SetWindow(0);
    EXPECT_EQ(d.WindowSize, 1);
    d.SetWindow(1 << 30);
    EXPECT_EQ(d.WindowSize, stand::MaxWindowSize);
}

// The filter is fed the median that stood before the current sample. With 2, 4, 6, 8 it has
// received 2, 4, 6 by the end and gives (4 + 6) / 2 = 5, while the median is already at 8.
TEST_F(ReadDeviceTest, FirFollowsTheMedianOneSampleLate) {
    TReadDevice d(stand::ckBlock);
    ASSERT_TRUE(d.Fir.Parse("0.5;0.5", ';'));
    d.Fir.SetUse(true);
    Feed(d, {2});
    EXPECT_DOUBLE_EQ(d.Filtered(), -10.0);  // nothing before the first sample
    Feed(d, {4});
    EXPECT_DOUBLE_EQ(d.Filtered(), 2.0);    // fed the previous sample
    Feed(d, {6});
    EXPECT_DOUBLE_EQ(d.Filtered(), 3.0);    // (2 + 4) / 2
    Feed(d, {8});
    EXPECT_DOUBLE_EQ(d.Filtered(), 5.0);
    EXPECT_DOUBLE_EQ(d.Median(), 8.0);
}

TEST_F(ReadDeviceTest, StabilityNeverSeesTheFiltersEmptyStart) {
    TReadDevice d(stand::ckBlock);
    ASSERT_TRUE(d.Fir.Parse("0.5;0.5", ';'));
    d.Fir.SetUse(true);
    Feed(d, {2, 4, 6});
    EXPECT_LT(d.Stability.Range(), 5.0);  // 2 and 3 went in, never the -10 before the first
}

TEST_F(ReadDeviceTest, DefaultAverageNeverSeesAnEmptyStart) {
    TReadDevice d(stand::ckBlock);
    d.Fir.SetUse(true);
    // Twelve samples mean eleven pushes, enough to fill the ten coefficients, so the result is the
    // weighted sum and not the latest input passed through.
    Feed(d, std::vector<double>(12, 5.0));
    EXPECT_DOUBLE_EQ(d.Filtered(), 5.0);
    Feed(d, std::vector<double>(11, 5.0));
    EXPECT_NEAR(d.Filtered(), 5.0, 1e-12);
}

TEST_F(ReadDeviceTest, RejectedCoefficientsLeaveTheMedian) {
    TReadDevice d(stand::ckBlock);
    EXPECT_FALSE(d.Fir.Parse("0.25;0.25;0.25;0.24", ';'));
    d.Fir.SetUse(true);
    d.SetWindow(3);
    Feed(d, {1, 7, 4});
    EXPECT_DOUBLE_EQ(d.Filtered(), 4.0);
}

TEST_F(ReadDeviceTest, RateSampleTimeAndStability) {
    TReadDevice d(stand::ckBlock);
    d.AddSample(1234.0, 0.5);
    EXPECT_DOUBLE_EQ(d.SampleTime, 1234.0);
    clock_.Advance(250);
    d.AddSample(-1, 0.5);
    // Two samples 250 ms apart make four per second.
    EXPECT_DOUBLE_EQ(d.Rate, 4.0);
    EXPECT_DOUBLE_EQ(d.SampleTime, -1.0);
    d.AddSample(-1, 0.5);  // same tick: the rate stays
    EXPECT_DOUBLE_EQ(d.Rate, 4.0);
    // One stored value per second reaches the detector.
    for (int i = 0; i < 30; ++i) {
        clock_.Advance(100);
        d.AddSample(-1, 0.5);
    }
    // The detector takes a value once 900 ms have passed since the last stored one. Counted from
    // the first sample, it stores at 0, 950, 1850 and 2750 ms; the samples end at 3250 ms.
    EXPECT_EQ(d.Stability.SampleCount(), 4);
    EXPECT_DOUBLE_EQ(d.Stability.Values.back().Value, 5.0);
}

TEST_F(ReadDeviceTest, SettingsKeysDefaultsAndBadValues) {
    testutil::TempDir dir;
    const std::string path = testutil::WriteIni(dir,
        "[DefaultSetting]\n"
        "use=0\n"
        "Krt_FIRFlterKoef=0,5;0,5\n"
        "Flow_FIRFlterKoef=0.25;0.25;0.25;0.24\n"
        "KrtNM_WindowFiltr=9\n"
        "[Controler0_Channel0Krt_]\nFIRFlterUse=1\n"
        "[Controler0_Channel0Flow_]\nFIRFlterUse=1\n"
        "[Controler0_Channel0]\n"
        "Krt_WindowFiltr=5\n"
        "Flow_WindowFiltr=0\n"
        "Itv_WindowFiltr=-3\n"
        "KrtNM_WindowFiltr=abc\n"
        "Krt_ranges=0\nKrt_SumCoef=0,1\n"
        "[Stability]\nKrt_WindowStabylity=7\n");
    platform::TIniFile ini(path);
    const std::string section = "Controler0_Channel0";

    TReadDevice krt;
    // The switch is read from a section named by joining section and prefix,
    // [Controler0_Channel0Krt_], the window from the channel's own section under a prefixed key,
    // and the coefficients from [DefaultSetting]. A decimal comma is accepted, so 0,5;0,5 means
    // two halves.
    krt.ReadSettings(ini, section, "Krt_");
    EXPECT_TRUE(krt.Fir.Active());
    EXPECT_EQ(krt.Fir.Coeffs.size(), 2u);
    EXPECT_EQ(krt.WindowSize, 5);
    EXPECT_EQ(krt.Stability.WindowStabylity, 7);
    // Raw 786.24 is pressure 0, so the 0.1 is the offset loaded from Krt_SumCoef.
    EXPECT_NEAR(krt.Convert(786.24), 0.1, 1e-12);

    TReadDevice flow(stand::ckFlow);
    flow.ReadSettings(ini, section, "Flow_");
    EXPECT_TRUE(flow.Fir.Use);
    EXPECT_FALSE(flow.Fir.Active());   // coefficients sum to 0.99
    EXPECT_EQ(flow.WindowSize, 1);     // window 0
    EXPECT_EQ(flow.Stability.WindowStabylity, 10);

    TReadDevice other;
    other.SetWindow(4);
    other.ReadSettings(ini, section, "Itv_");
    EXPECT_EQ(other.WindowSize, 1);    // negative window
    EXPECT_FALSE(other.Fir.Use);
    EXPECT_EQ(other.Fir.Coeffs.size(), 10u);  // the default average, switched off

    TReadDevice nm;
    nm.SetWindow(4);
    nm.ReadSettings(ini, section, "KrtNM_");
    EXPECT_EQ(nm.WindowSize, 4);       // unreadable: the current size

    // With "use" on, every window comes from DefaultSetting.
    ini.WriteString("DefaultSetting", "use", "1");
    // The unreadable abc in the channel's section no longer matters, so 9 arrives.
    nm.ReadSettings(ini, section, "KrtNM_");
    EXPECT_EQ(nm.WindowSize, 9);
    krt.ReadSettings(ini, section, "Krt_");
    EXPECT_EQ(krt.WindowSize, 5);      // no default key: the current size
}

TEST_F(ReadDeviceTest, WriteSettingsPlacesEachKey) {
    testutil::TempDir dir;
    const std::string path = testutil::WriteIni(dir, "[Controler1_Channel2]\n");
    platform::TIniFile ini(path);
    TReadDevice d;
    d.SetWindow(6);
    d.Fir.SetUse(true);
    d.Stability.WindowStabylity = 4;
    d.WriteSettings(ini, "Controler1_Channel2", "Krt_");
    // The detector's settings are written when SaveStability is set, and the flag is still off
    // here.
    EXPECT_FALSE(ini.SectionExists("Stability"));
    d.SaveStability = true;
    d.WriteSettings(ini, "Controler1_Channel2", "Krt_");

    // A second reader opens the path while ini is still alive, so the values must have reached the
    // disk by now.
    platform::TIniFile back(path);
    EXPECT_TRUE(back.ReadBool("Controler1_Channel2Krt_", "FIRFlterUse", false));
    EXPECT_EQ(back.ReadInteger("Controler1_Channel2", "Krt_WindowFiltr", 0), 6);
    EXPECT_EQ(back.ReadInteger("Stability", "Krt_WindowStabylity", 0), 4);
    EXPECT_TRUE(back.ValueExists("Controler1_Channel2", "Krt_ranges"));
    TReadDevice again;
    again.ReadSettings(back, "Controler1_Channel2", "Krt_");
    EXPECT_EQ(again.WindowSize, 6);
    EXPECT_TRUE(again.Fir.Active());
    EXPECT_EQ(again.Stability.WindowStabylity, 4);
}

}  // namespace
