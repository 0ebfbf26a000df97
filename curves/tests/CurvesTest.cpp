/*
 * Exercises curve lists and correlators mainly through ini text: a test writes the keys to a
 * temporary folder, reads them back through the code and compares evaluated values or raw strings.
 * Tests that write open a second TIniFile on the same path, so the comparison goes through the
 * file. Input mixes decimal points and commas, while the expected output has commas with four
 * decimals for curves.
 */
#include <gtest/gtest.h>

#include "TestIni.h"
#include "curves/Correlator.h"
#include "curves/Curves.h"
#include "platform/Ini.h"

namespace {

using curves::TCurveList;
using testutil::TempDir;
using testutil::WriteIni;

// The ini object and the folder object end with this call, so the returned list must hold
// everything it needs once ReadCurves is done.
TCurveList ReadFrom(const std::string& iniText, const std::string& prefix = "Krt_") {
    TempDir dir;
    platform::TIniFile ini(WriteIni(dir, iniText));
    TCurveList list;
    list.ReadCurves(ini, "Ch", prefix);
    return list;
}

TEST(CurveList, EvaluatePicksTheCurveOfTheRange) {
    const TCurveList list = ReadFrom(
        "[Ch]\n"
        "Krt_ranges=3;0\n"  // out of order on purpose: the list sorts itself
        "Krt_SumCoef=0.1;0,2\n"
        "Krt_MulCoef=1;1.05\n");
    ASSERT_EQ(list.Count(), 2);
    // The unsorted ranges pair 3 with 0.1/1 and 0 with 0.2/1.05.
    struct Case { double x; double expected; };
    const Case cases[] = {
        {4.0, 0.1 + 4.0},          // the curve of bound 3
        {3.0, 0.1 + 3.0},          // a bound belongs to its own curve
        {2.0, 0.2 + 1.05 * 2.0},   // the curve of bound 0
        {-1.0, 0.2 + 1.05 * -1.0}, // below every bound: the first curve
    };
    // The tolerance absorbs binary rounding, since 0.1 and 1.05 have no exact double; the streamed
    // x tells which row failed.
    for (const Case& c : cases) EXPECT_NEAR(list.Evaluate(c.x), c.expected, 1e-12) << c.x;
}

TEST(CurveList, EvaluateTableOfTheUsualLayout) {
    const TCurveList list = ReadFrom(
        "[Ch]\nKrt_ranges=0;3\nKrt_SumCoef=0.1;0,2\nKrt_MulCoef=1;1.05\n");
    // Here x = 2 uses the curve of bound 0 (0.1 + 2), x = 4 the curve of bound 3 (0.2 + 4.2), and
    // x = -1 falls back to the first curve (0.1 - 1).
    EXPECT_NEAR(list.Evaluate(2), 2.1, 1e-12);
    EXPECT_NEAR(list.Evaluate(4), 4.4, 1e-12);
    EXPECT_NEAR(list.Evaluate(-1), -0.9, 1e-12);
}

TEST(CurveList, MissingOrBrokenKeysGiveUsableCurves) {
    struct Case { const char* text; int curves; double x; double expected; };
    // In the first row the default bound 2147483647 lies far above 123.5, so the result depends on
    // the fallback to the first curve. In the fourth row x = 20 belongs to bound 10, whose missing
    // items give 0 + 1 * 20; the first curve would have given 41. In the last row the same x gives
    // 5 + 20 = 25.
    const Case cases[] = {
        // no keys at all: one identity curve
        {"[Ch]\n", 1, 123.5, 123.5},
        // no readable bound: no curves, values pass unchanged
        {"[Ch]\nKrt_ranges=abc;;x\n", 0, -7.25, -7.25},
        // unreadable coefficients take their defaults (0 and 1)
        {"[Ch]\nKrt_ranges=0\nKrt_SumCoef=zz\nKrt_MulCoef=1.2.3\n", 1, 4.0, 4.0},
        // missing items of a shorter list take the defaults too
        {"[Ch]\nKrt_ranges=0;10\nKrt_SumCoef=1\nKrt_MulCoef=2\n", 2, 20.0, 20.0},
        // blanks separate as well as semicolons
        {"[Ch]\nKrt_ranges=0 10\nKrt_SumCoef=1;5\n", 2, 20.0, 25.0},
    };
    for (const Case& c : cases) {
        const TCurveList list = ReadFrom(c.text);
        EXPECT_EQ(list.Count(), c.curves) << c.text;
        EXPECT_NEAR(list.Evaluate(c.x), c.expected, 1e-12) << c.text;
    }
}

TEST(CurveList, HigherTermsAreReadWhileTheirKeysExist) {
    const TCurveList list = ReadFrom(
        "[Ch]\nKrt_ranges=0\nKrt_SumCoef=1\nKrt_MulCoef=2\nKrt_2Coef=0,5\nKrt_3Coef=0.25\nKrt_5Coef=9\n");
    ASSERT_EQ(list.Count(), 1);
    // The four terms come from SumCoef, MulCoef, 2Coef and 3Coef; the absent 4Coef ends the
    // search.
    ASSERT_EQ(list.Get(0).Coeffs.size(), 4u);  // 5Coef is behind a gap
    // The terms at x = 2 are 1, 2 * 2, 0.5 * 4 and 0.25 * 8.
    EXPECT_NEAR(list.Evaluate(2.0), 1 + 4 + 2 + 2, 1e-12);
}

TEST(CurveList, WriteKeepsFourDecimalsAndReadsBack) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[Ch]\nKrt_ranges=0;3,5\nKrt_SumCoef=0.987654;-1\nKrt_MulCoef=1;2\nKrt_2Coef=;0.5\n");
    platform::TIniFile ini(path);
    TCurveList list;
    list.ReadCurves(ini, "Ch", "Krt_");
    // Writing to the same object and section replaces the original texts, so the strings below
    // show the writer's formatting.
    list.WriteCurves(ini, "Ch", "Krt_");

    platform::TIniFile back(path);
    EXPECT_EQ(back.ReadString("Ch", "Krt_ranges", ""), "0,0000;3,5000");
    // 0.987654 is rounded to four decimals, so a write and read cycle can change a coefficient
    // slightly.
    EXPECT_EQ(back.ReadString("Ch", "Krt_SumCoef", ""), "0,9877;-1,0000");
    EXPECT_EQ(back.ReadString("Ch", "Krt_MulCoef", ""), "1,0000;2,0000");
    // The empty first item was read as the default 0, and it is written out as a number because
    // the curve now has a third coefficient.
    EXPECT_EQ(back.ReadString("Ch", "Krt_2Coef", ""), "0,0000;0,5000");
    TCurveList again;
    again.ReadCurves(back, "Ch", "Krt_");
    // x = 1 lies under bound 3.5 and uses the first curve, with the rounded 0.9877. The next
    // check, x = 4, uses the second: -1 + 2 * 4 + 0.5 * 16 = 15.
    EXPECT_NEAR(again.Evaluate(1.0), 0.9877 + 1.0, 1e-12);
    EXPECT_NEAR(again.Evaluate(4.0), -1 + 8 + 0.5 * 16, 1e-12);
}

TEST(CurveList, ShorterCurveDoesNotInheritOldHigherTerms) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[Ch]\nKrt_ranges=0\nKrt_SumCoef=0\nKrt_MulCoef=1\nKrt_2Coef=3\nKrt_3Coef=4\n");
    platform::TIniFile ini(path);
    TCurveList linear;
    // Two coefficients make the longest curve end before power 2, so both old keys, 2Coef and
    // 3Coef, have to be blanked by the write.
    linear.Add({0.0, {0.5, 2.0}});
    linear.WriteCurves(ini, "Ch", "Krt_");

    TCurveList back;
    back.ReadCurves(platform::TIniFile(path), "Ch", "Krt_");
    // 0.5 + 2 * 2 = 4.5; the old terms would have added 3 * 4 and 4 * 8.
    EXPECT_NEAR(back.Evaluate(2.0), 4.5, 1e-12);
}

TEST(Correlator, AppliesCurvesOnlyWhenEnabled) {
    curves::TCorrelator correlator;
    EXPECT_DOUBLE_EQ(correlator.Apply(3.0), 3.0);  // no curves yet
    correlator.Curves.Add({0.0, {1.0, 2.0}});
    // The curve has bound 0, so 3 gives 1 + 2 * 3.
    EXPECT_DOUBLE_EQ(correlator.Apply(3.0), 7.0);
    correlator.Curves.Add({-5.0, {0.0, 1.0}});  // added later, still found by its bound
    EXPECT_DOUBLE_EQ(correlator.Apply(-1.0), -1.0);
    // Both bounds lie below 3, so getting 7 again shows that the curve of bound 0 is sorted behind
    // the one added later.
    EXPECT_DOUBLE_EQ(correlator.Apply(3.0), 7.0);
    correlator.Enabled = false;
    // The curves are still in place; with Enabled off the input passes through unchanged.
    EXPECT_DOUBLE_EQ(correlator.Apply(3.0), 3.0);
}

TEST(Correlator, ReadsCurvesAndItsFactoryAndWritesThemBack) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[Controler0_Channel0]\nKrt_ranges=0\nKrt_SumCoef=0,1\nKrt_MulCoef=1\n"
        "[Debug]\nCalTypeControler0_Channel0Krt_=aprox\nLevelAproxControler0_Channel0Krt_=3\n"
        "CalTypeControler0_Channel0Itv_=Spline\n");
    platform::TIniFile ini(path);
    curves::TCorrelator pressure;
    // The factory name becomes "Controler0_Channel0Krt_", which is why the keys in [Debug] carry
    // both the section and the prefix.
    pressure.ReadSettings(ini, "Controler0_Channel0", "Krt_");
    EXPECT_NEAR(pressure.Apply(2.0), 2.1, 1e-12);
    ASSERT_NE(pressure.Factory, nullptr);
    // The file says "aprox", but KindName returns the class's own spelling, and that spelling is
    // what the write below stores.
    EXPECT_EQ(pressure.Factory->KindName(), "APROX");

    curves::TCorrelator flow;  // no factory key: an empty interpolation
    flow.ReadSettings(ini, "Controler0_Channel0", "Flow_");
    ASSERT_NE(flow.Factory, nullptr);
    EXPECT_EQ(flow.Factory->KindName(), "INTERPOLATION");

    curves::TCorrelator regulator;  // a kind nobody knows: no factory
    regulator.ReadSettings(ini, "Controler0_Channel0", "Itv_");
    EXPECT_EQ(regulator.Factory, nullptr);
    // Without a factory the curves alone are written. That is why "Spline" survives below while
    // Itv_MulCoef appears with the default factor 1.
    regulator.WriteSettings(ini, "Controler0_Channel0", "Itv_");

    pressure.WriteSettings(ini, "Controler0_Channel0", "Krt_");
    platform::TIniFile back(path);
    EXPECT_EQ(back.ReadString("Debug", "CalTypeControler0_Channel0Krt_", ""), "APROX");
    EXPECT_EQ(back.ReadInteger("Debug", "LevelAproxControler0_Channel0Krt_", 0), 3);
    EXPECT_EQ(back.ReadString("Debug", "CalTypeControler0_Channel0Itv_", ""), "Spline");
    EXPECT_EQ(back.ReadString("Controler0_Channel0", "Itv_MulCoef", ""), "1,0000");
}

}  // namespace
