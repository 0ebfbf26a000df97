/*
 * Covers choosing a calibration factory, reading and writing its points, and the least-squares
 * fit. Create runs CreateFactory on a piece of ini text under the name K, so point keys begin with
 * K and the type and level keys end with it. Tests of writing start from a file with more points
 * than are written and then create a new factory from the same path, which shows whether old
 * points come back. The fit is tested directly on point lists made by PointsOf.
 */
#include <gtest/gtest.h>

#include "TestIni.h"
#include "curves/CurvesFactory.h"
#include "platform/Ini.h"

namespace {

using curves::TCurvesFactory;
using curves::TPoints;
using testutil::TempDir;
using testutil::WriteIni;

// The factory owns its points, so it can be used after the ini object is gone.
std::unique_ptr<TCurvesFactory> Create(const std::string& text) {
    TempDir dir;
    platform::TIniFile ini(WriteIni(dir, text));
    return TCurvesFactory::CreateFactory(ini, "K", "Debug");
}

TEST(CurvesFactory, KindIsChosenByCalTypeWithoutCase) {
    struct Case { const char* text; const char* kind; };
    // A missing key falls back to interpolation, but a key that exists with an empty value matches
    // no kind and gives no factory. The third kind keeps its mixed-case name even when the file
    // has capitals.
    const Case cases[] = {
        {"[Debug]\n", "INTERPOLATION"},
        {"[Debug]\nCalTypeK=Aprox\n", "APROX"},
        {"[Debug]\nCalTypeK=interpolation\n", "INTERPOLATION"},
        {"[Debug]\nCalTypeK=RECOMENTEDFORUSE\n", "RecomentedForUse"},
        {"[Debug]\nCalTypeK=Spline\n", nullptr},
        {"[Debug]\nCalTypeK=\n", nullptr},
    };
    for (const Case& c : cases) {
        const auto factory = Create(c.text);
        // A null kind marks rows where no factory is expected; continue keeps the checks below
        // from dereferencing null.
        if (!c.kind) {
            EXPECT_EQ(factory, nullptr) << c.text;
            continue;
        }
        ASSERT_NE(factory, nullptr) << c.text;
        EXPECT_EQ(factory->KindName(), c.kind);
    }
}

TEST(CurvesFactory, PointsAreReadSkippingBadNamedPairsAndStoppingAtBadNumberedOnes) {
    const auto factory = Create(
        "[Debug]\nCalTypeK=APROX\nLevelAproxK=x\n"
        "KManA=1,1\nKAdcA=1\n"
        "KManB=oops\nKAdcB=2\n"   // skipped
        "KY2=5.3\nKX2=5\n"
        "KY3=3\nKX3=3\n"
        "KY4=\nKX4=4\n"            // ends the numbered pairs
        "KY5=9\nKX5=9\n");
    ASSERT_NE(factory, nullptr);
    // The cast needs a TCurvesAprox behind the base reference, which CalTypeK=APROX in the text
    // ensures.
    EXPECT_EQ(static_cast<curves::TCurvesAprox&>(*factory).Level, 2);  // unreadable level keeps 2
    // The points are A, 2 and 3. B has an unreadable Y, and the blank KY4 stops the loop before
    // the valid pair 5.
    ASSERT_EQ(factory->Points.Count(), 3);
    // Largest X first.
    EXPECT_DOUBLE_EQ(factory->Points.Get(0).X, 5);
    // The file lists the points with X = 1, 5, 3, so this order comes from the sort at the end of
    // ReadFactory.
    EXPECT_DOUBLE_EQ(factory->Points.Get(1).X, 3);
    EXPECT_DOUBLE_EQ(factory->Points.Get(2).X, 1);
    EXPECT_DOUBLE_EQ(factory->Points.Get(2).Y, 1.1);
}

TEST(CurvesFactory, WritingFewerPointsHidesTheOldTail) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[Debug]\nCalTypeK=APROX\nKManA=1\nKAdcA=1\nKManB=2\nKAdcB=2\n"
        "KY2=3\nKX2=3\nKY3=4\nKX3=4\nKY4=5\nKX4=5\n");
    platform::TIniFile ini(path);
    auto factory = TCurvesFactory::CreateFactory(ini, "K", "Debug");
    ASSERT_NE(factory, nullptr);
    // Two named pairs and the numbered pairs 2 to 4 make five points.
    ASSERT_EQ(factory->Points.Count(), 5);

    curves::TCurvesAprox fit;
    fit.Level = 3;
    // The points are added out of order on purpose: after sorting, 7.25 goes to pair A, 3.0 to
    // pair B and 1.5 to pair 2.
    fit.Points.Add({1.5, 1.0});
    fit.Points.Add({7.25, 7.0});
    fit.Points.Add({3.0, 3.5});
    fit.WriteFactory(ini, "K", "Debug");

    platform::TIniFile back(path);
    EXPECT_EQ(back.ReadString("Debug", "KAdcA", ""), "7,25");  // largest X first
    // The whole number 7 is written without decimals here, unlike the fixed four decimals of the
    // curve keys.
    EXPECT_EQ(back.ReadString("Debug", "KManA", ""), "7");
    EXPECT_EQ(back.ReadString("Debug", "KX2", ""), "1,5");
    // Pair 3 is the first one past the new end, and blank texts there stop the next read.
    EXPECT_EQ(back.ReadString("Debug", "KX3", ""), "");
    EXPECT_EQ(back.ReadString("Debug", "KY3", ""), "");
    EXPECT_EQ(back.ReadInteger("Debug", "LevelAproxK", 0), 3);
    const auto again = TCurvesFactory::CreateFactory(back, "K", "Debug");
    ASSERT_NE(again, nullptr);
    // The file still holds the old pair 4; the count of 3 shows that reading does not get past the
    // blank pair 3.
    EXPECT_EQ(again->Points.Count(), 3);
    EXPECT_EQ(static_cast<curves::TCurvesAprox&>(*again).Level, 3);
}

TEST(CurvesFactory, OnePointLeftDoesNotKeepAnOldSecondPoint) {
    TempDir dir;
    const std::string path = WriteIni(dir, "[Debug]\nCalTypeK=APROX\nKManA=1\nKAdcA=1\nKManB=2\nKAdcB=2\n");
    platform::TIniFile ini(path);
    curves::TCurvesAprox fit;
    // Pair B is read independently of the numbered pairs, so it needs blanking of its own; an old
    // B would make the count 2.
    fit.Points.Add({4.0, 4.5});
    fit.WriteFactory(ini, "K", "Debug");
    const auto again = TCurvesFactory::CreateFactory(platform::TIniFile(path), "K", "Debug");
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->Points.Count(), 1);
    EXPECT_DOUBLE_EQ(again->Points.Get(0).Y, 4.5);
}

// Points go in through Add in the given order; the fit sums over them, so they need no sorting.
TPoints PointsOf(std::initializer_list<curves::TPoint> list) {
    TPoints points;
    for (const auto& p : list) points.Add(p);
    return points;
}

TEST(CurvesFactory, LeastSquaresFit) {
    // Two points and two coefficients leave no freedom: the slope is (5.3 - 1.1) / 4 = 1.05 and
    // the offset 1.1 - 1.05 = 0.05.
    const auto line = curves::FitPolynomial(PointsOf({{1, 1.1}, {5, 5.3}}), 2);
    ASSERT_TRUE(line);
    EXPECT_NEAR((*line)[0], 0.05, 1e-9);
    EXPECT_NEAR((*line)[1], 1.05, 1e-9);

    // An exact parabola comes back exactly.
    const auto parabola = curves::FitPolynomial(
        PointsOf({{0, 1}, {1, 3.5}, {2, 7}, {4, 17}}), 3);
    // The points lie on 1 + 2x + 0.5x^2, for example 1 + 8 + 8 = 17 at x = 4. The fourth point is
    // more than three coefficients need, yet it agrees with them.
    ASSERT_TRUE(parabola);
    EXPECT_NEAR((*parabola)[0], 1.0, 1e-9);
    EXPECT_NEAR((*parabola)[1], 2.0, 1e-9);
    EXPECT_NEAR((*parabola)[2], 0.5, 1e-9);

    // A best line through scattered points: the mean of y at the mean of x.
    const auto scattered = curves::FitPolynomial(PointsOf({{0, 0}, {1, 2}, {2, 1}, {3, 3}}), 2);
    ASSERT_TRUE(scattered);
    // Both means are 1.5. The fitted line is 0.3 + 0.8x, which gives 0.3 + 1.2 = 1.5 there.
    EXPECT_NEAR((*scattered)[0] + (*scattered)[1] * 1.5, 1.5, 1e-9);
}

TEST(CurvesFactory, FitRefusesWhatCannotBeSolved) {
    struct Case { TPoints points; int level; const char* why; };
    // Three rows are turned away by the count check at the start of FitPolynomial. The row with
    // both points at X = 2 passes it and fails later, when no pivot is left.
    const Case cases[] = {
        {PointsOf({{1, 1}}), 2, "fewer points than coefficients"},
        {PointsOf({{2, 1}, {2, 3}}), 2, "all points at one X"},
        {PointsOf({{1, 1}, {2, 2}}), 0, "no coefficients"},
        {PointsOf({{1, 1}, {2, 2}}), -1, "negative level"},
    };
    for (const Case& c : cases) EXPECT_FALSE(curves::FitPolynomial(c.points, c.level)) << c.why;
}

TEST(CurvesFactory, OnlyTheApproximationBuildsCurves) {
    curves::TCurvesAprox aprox;
    // Level is left at its default of 2, so these two points are just enough for a straight line.
    aprox.Points = PointsOf({{1, 1.1}, {5, 5.3}});
    const auto built = aprox.BuildCurves();
    ASSERT_TRUE(built);
    ASSERT_EQ(built->Count(), 1);
    EXPECT_DOUBLE_EQ(built->Get(0).Bound, curves::NoBound);
    // x = 3 lies between the two calibration points, and the value is that of the fitted line.
    EXPECT_NEAR(built->Evaluate(3.0), 0.05 + 1.05 * 3.0, 1e-9);

    curves::TCureveInterpol interpol;
    // The same points are given to the interpolation, so the refusal comes from the kind and not
    // from missing data.
    interpol.Points = aprox.Points;
    EXPECT_FALSE(interpol.BuildCurves());
    // One point is fewer than the two coefficients asked for, so the empty fit result is passed
    // through BuildCurves.
    aprox.Points = PointsOf({{1, 1.1}});
    EXPECT_FALSE(aprox.BuildCurves());
}

}  // namespace
