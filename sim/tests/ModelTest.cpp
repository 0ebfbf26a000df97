// Raw counts, value codes and the brake-pipe model, run in simulated time.
#include <gtest/gtest.h>

#include <cmath>

#include "sim/BrakePipe.h"
#include "sim/Conversions.h"

TEST(Conversions, PressureCountsConvertBack) {
    // The host converts a count c to (c - 786.24) * 9.8692... / 3144.96; the
    // simulator's count must land within half a count of the model value.
    const double halfCount = 0.5 * sim::kPressureFullScaleAtm / sim::kPressureSpanCounts;
    for (double atm : {0.0, 0.5, 3.5, 5.0, 5.2, 7.75, 9.869232667160128}) {
        uint16_t raw = sim::PressureToRaw(atm);
        EXPECT_NEAR(sim::RawToPressure(raw), atm, halfCount) << atm;
    }
    EXPECT_EQ(sim::PressureToRaw(0.0), 786);
    EXPECT_EQ(sim::PressureToRaw(sim::kPressureFullScaleAtm), 3931);
    EXPECT_LT(sim::PressureToRaw(-1.0), 786);  // below zero, no wrap-around
    EXPECT_EQ(sim::PressureToRaw(1e9), 65535);
}

TEST(Conversions, FlowCountsConvertBack) {
    const double halfCount = 0.5 * sim::kFlowSpan / sim::kFlowSpanCounts;
    for (double flow : {150.5, 200.0, 350.0, 1500.0, 3000.0}) {
        EXPECT_NEAR(sim::RawToFlow(sim::FlowToRaw(flow)), flow, halfCount) << flow;
    }
    // Nothing below the meter's floor: such flows read as 150.
    for (double flow : {-5.0, 0.0, 150.0}) EXPECT_EQ(sim::RawToFlow(sim::FlowToRaw(flow)), 150.0) << flow;
    EXPECT_EQ(sim::RawToFlow(800), 150.0);
    EXPECT_NEAR(sim::RawToFlow(4127.76), 3000.0, 1e-9);
}

TEST(Conversions, ValueCodes) {
    struct Case {
        double value;
        uint16_t code;
    };
    const Case cases[] = {{0.0, 1}, {-2.0, 1}, {9.0, 65535}, {12.0, 65535}, {5.0, 36408}, {0.3, 2184}, {1.0, 7281}};
    for (const auto& c : cases) EXPECT_EQ(sim::EncodeValueCode(c.value), c.code) << c.value;
    // Decoding loses less than one code step.
    for (double v : {0.3, 1.0, 3.5, 5.0, 8.99}) {
        EXPECT_NEAR(sim::DecodeValueCode(sim::EncodeValueCode(v)), v, 9.0 / 65535.0) << v;
    }
    EXPECT_DOUBLE_EQ(sim::DecodeValueCode(65535), 9.0);
}

TEST(BrakePipe, RegulatorMovesAtTheCommandedRates) {
    sim::TBrakePipe pipe;
    pipe.SetSetpoints(5.0, 0.5, 0.25);
    pipe.Step(4000, 7.8);
    EXPECT_NEAR(pipe.Pressure(), 2.0, 1e-9);
    EXPECT_TRUE(pipe.Charging());
    pipe.Step(60000, 7.8);
    EXPECT_NEAR(pipe.Pressure(), 5.0, 1e-9);  // stops at the set-point
    EXPECT_FALSE(pipe.Charging());

    pipe.SetSetpoints(3.5, 0.5, 0.25);
    pipe.Step(2000, 7.8);
    EXPECT_NEAR(pipe.Pressure(), 4.5, 1e-9);
    pipe.Step(60000, 7.8);
    EXPECT_NEAR(pipe.Pressure(), 3.5, 1e-9);

    // The regulator cannot give more than the feed line has.
    pipe.SetSetpoints(9.0, 1.0, 1.0);
    pipe.Step(60000, 7.6);
    EXPECT_NEAR(pipe.Pressure(), 7.6, 1e-9);
}

TEST(BrakePipe, FlowFollowsLeakAndCharging) {
    sim::TBrakePipe pipe;
    EXPECT_DOUBLE_EQ(pipe.Flow(), 150.0);  // empty pipe, nothing flows
    pipe.SetPressure(5.0);
    pipe.SetSetpoints(5.0, 0.3, 0.3);
    pipe.Step(100, 7.8);
    double steady = pipe.Flow();
    EXPECT_GT(steady, 150.0);

    pipe.SetLeak(80.0);  // a leakier pipe needs more air at the same pressure
    pipe.Step(100, 7.8);
    double leaky = pipe.Flow();
    EXPECT_GT(leaky, steady);

    pipe.SetSetpoints(6.0, 0.3, 0.3);  // charging adds the air that raises the pressure
    pipe.Step(100, 7.8);
    EXPECT_TRUE(pipe.Charging());
    EXPECT_GT(pipe.Flow(), leaky + 0.3 * pipe.Params().chargePerRate - 1.0);
    pipe.Step(60000, 7.8);
    EXPECT_FALSE(pipe.Charging());
    EXPECT_NEAR(pipe.Flow(), 150.0 + 80.0 * 6.0, 1e-9);
}

TEST(FeedLine, StaysBetweenSevenAndAHalfAndEight) {
    sim::TFeedLine feed(7);
    double low = 100, high = 0;
    for (uint64_t t = 0; t < 600000; t += 250) {
        feed.Step(t);
        low = std::min(low, feed.Pressure());
        high = std::max(high, feed.Pressure());
    }
    EXPECT_GE(low, 7.5);
    EXPECT_LE(high, 8.0);
    EXPECT_GT(high - low, 0.2);  // it does move
}
