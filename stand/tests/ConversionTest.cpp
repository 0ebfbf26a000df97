/*
 * Checks how raw readings become physical values for the sensor kinds, plain or through a
 * correction curve, and how pressure is turned back into raw counts. A TCalcValue is built for one
 * kind; Convert() scales the raw number and passes it through the Correlator, while LastRaw keeps
 * the raw reading as a whole number. A result of -10 stands for no reading and 253 for one over
 * the range.
 */
#include <gtest/gtest.h>

#include "stand/CalcValue.h"

namespace {

using namespace stand;

TEST(Conversion, EveryKind) {
    struct Case { uint8_t kind; double raw; double expected; };
    const Case cases[] = {
        {ckPressure, 786.24, 0.0},
        {ckPressure, 3931.2, PressureFullScale},
        {ckPressure, 2358.72, PressureFullScale / 2},
        {ckPressure, 0.0, -786.24 * PressureFullScale / 3144.96},  // below live zero: negative
        {ckFlow, 800.0, 150.0},
        {ckFlow, 825.552, 150.0},
        {ckFlow, 4127.76, 3000.0},
        {ckSparePressure, 409.5, 0.0},
        {ckSparePressure, 300.0, 0.06},
        {ckSparePressure, 3685.5, 253.0},     // 10.2 atm: over the range
        {ckSparePressure, 2047.5, 10.206894152479645 / 2},
        {ckSpare, 300.0, 0.06},
        {ckSpare, 2048.0, 10.0},              // exactly full scale
        {ckSpare, 2100.0, 253.0},
        {ckSpare, 1228.5, 5.0},
        {ckBlock, 4.5, 45.0},
        {ckBlock, 0.0, 0.0},
        {ckRegulator, 1000.0, -10.0},
        {9, 1000.0, -10.0},
    };
    for (const Case& c : cases) {
        TCalcValue value(c.kind);
        EXPECT_NEAR(value.Convert(c.raw), c.expected, 1e-9) << int(c.kind) << " raw " << c.raw;
    }
}

TEST(Conversion, NoReadingPassesThroughEveryKind) {
    for (uint8_t kind = 0; kind <= 5; ++kind) {
        for (double raw : {-10.0, -10.05, -9.95}) {
            TCalcValue value(kind);
            // The curve would turn -10 into 1 + 2 * -10 = -19, so a result of -10 shows that the
            // marker bypasses it.
            value.Correlator.Curves.Add({0.0, {1.0, 2.0}});
            EXPECT_DOUBLE_EQ(value.Convert(raw), -10.0) << int(kind) << " " << raw;
            EXPECT_EQ(value.LastRaw, -10);
        }
    }
}

TEST(Conversion, CorrectionCurveFollowsTheKind) {
    TCalcValue pressure(ckPressure);
    pressure.Correlator.Curves.Add({0.0, {0.1, 1.0}});
    EXPECT_NEAR(pressure.Convert(786.24), 0.1, 1e-12);
    EXPECT_EQ(pressure.LastRaw, 786);

    // The overrange check of the spare sensors looks at the corrected value.
    TCalcValue spare(ckSpare);
    spare.Correlator.Curves.Add({0.0, {0.0, 1.5}});
    EXPECT_NEAR(spare.Convert(1228.5), 7.5, 1e-12);
    // Raw 1800 is about 8.5 before the curve, which is within range, but about 12.7 after it, so
    // 253 comes from the corrected value.
    EXPECT_DOUBLE_EQ(spare.Convert(1800.0), 253.0);
    spare.Correlator.Enabled = false;
    EXPECT_NEAR(spare.Convert(1228.5), 5.0, 1e-12);
}

TEST(Conversion, PressureRawRoundTrip) {
    EXPECT_EQ(PressureToRaw(0.0), 786);
    EXPECT_EQ(PressureToRaw(PressureFullScale), 3931);
    for (double p : {0.5, 2.0, 4.3, 5.0, 6.0, 9.0}) {
        // PressureToRaw() rounds to a whole count, so the way back may miss by half a count: full
        // scale over 3144.96 counts, halved.
        EXPECT_NEAR(ConvertKind(ckPressure, PressureToRaw(p)), p, PressureFullScale / 3144.96 / 2 + 1e-12) << p;
    }
}

}  // namespace
