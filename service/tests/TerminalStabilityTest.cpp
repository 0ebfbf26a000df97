/*
 * Checks how the stability detector's window is turned into text, first as a bare list of figures
 * and then as captioned rows for pressure and flow side by side. The samples are written straight
 * into the detector's store, so the expected figures can be worked out by hand.
 */
#include "service/TerminalStability.h"

#include <gtest/gtest.h>

#include <vector>

#include "stand/Channel.h"
#include "stand/Stability.h"

namespace {

// Samples one second apart, oldest first, as the detector keeps them.
void Fill(stand::TStabylity& s, const std::vector<double>& values) {
    // Only the spacing of the ticks matters here: 1000 ms apart makes the trend a change per
    // second.
    uint64_t tick = 100000;
    for (double v : values) {
        s.Values.push_back({tick, v});
        tick += 1000;
    }
}

std::vector<double> Ramp(double start, double perSecond) {
    std::vector<double> v;
    // Ten samples fill the ten-sample window the cases expect.
    for (int i = 0; i < 10; ++i) v.push_back(start + perSecond * i);
    return v;
}

TEST(TerminalStability, FiguresOfTheWindow) {
    struct Case {
        const char* why;
        std::vector<double> values;
        double scale;
        std::vector<std::string> figures;  // stable, samples, spread, trend, angle, range
    };
    // Parentheses give ten copies of 5.0; braces would make a list of two values.
    const std::vector<double> flat(10, 5.0);
    // A dash marks a figure that cannot be computed, unlike a true zero: one sample has spread and
    // range 0 but no trend. For the slow rise, 5.00 to 5.09 spans 0.09, its standard deviation
    // over ten samples is 0.0287, and the angle is atan(0.01) = 0.57 degrees.
    const Case cases[] = {
        {"nothing stored yet", {}, 1.0, {"нет", "0/10", "—", "—", "—", "—"}},
        {"one sample has no slope", {5.0}, 1.0, {"нет", "1/10", "0,0000", "—", "—", "0,0000"}},
        {"a full flat window", flat, 1.0, {"да", "10/10", "0,0000", "0,0000", "0,00", "0,0000"}},
        // Rising 0.01 a second: the trend runs against age, the newest first.
        {"a slow rise", Ramp(5.0, 0.01), 1.0, {"нет", "10/10", "0,0287", "-0,0100", "0,57", "0,0900"}},
        // Shown in МПа the spread and range shrink tenfold; the angle stays the detector's.
        {"a slow rise in МПа", Ramp(5.0, 0.01), 0.1, {"нет", "10/10", "0,0029", "-0,0010", "0,57", "0,0090"}},
        {"swinging 0.2", {5.0, 5.2, 5.0, 5.2, 5.0, 5.2, 5.0, 5.2, 5.0, 5.2}, 1.0,
         {"нет", "10/10", "0,1000", "-0,0061", "0,35", "0,2000"}},
    };
    for (const Case& c : cases) {
        stand::TStabylity s;
        Fill(s, c.values);
        EXPECT_EQ(service::StabilityFigures(s, c.scale, 4), c.figures) << c.why;
    }
}

TEST(TerminalStability, RowsPutPressureInTheDisplayUnitAndFlowAsMeasured) {
    stand::TChannel channel;
    Fill(channel.PressDevice.Stability, {5.0, 5.2, 5.0, 5.2, 5.0, 5.2, 5.0, 5.2, 5.0, 5.2});
    // A shorter window than the pressure's, so each column has to count against its own: five flat
    // samples already make 5/5.
    channel.FlowDevice.Stability.WindowStabylity = 5;
    channel.FlowDevice.Stability.PorogStab = 1.0;
    channel.FlowDevice.Stability.AngleStabylity = 1.0;
    Fill(channel.FlowDevice.Stability, {40, 40, 40, 40, 40});

    const std::vector<service::TStabilityRow> atm = service::StabilityRows(channel, 0);
    // Asserted, since the rows are indexed below.
    ASSERT_EQ(atm.size(), service::StabilityCaptions().size());
    EXPECT_EQ(atm[0], (service::TStabilityRow{"Стаб.", "нет", "да"}));
    EXPECT_EQ(atm[1], (service::TStabilityRow{"Отсч.", "10/10", "5/5"}));
    // Pressure is written with four decimals and flow with two.
    EXPECT_EQ(atm[2], (service::TStabilityRow{"СКО", "0,1000", "0,00"}));
    EXPECT_EQ(atm[5], (service::TStabilityRow{"Размах", "0,2000", "0,00"}));

    const std::vector<service::TStabilityRow> mpa = service::StabilityRows(channel, 1);
    // Only the pressure column follows the unit, 0.1 atmospheres becoming 0.01 MPa.
    EXPECT_EQ(mpa[2], (service::TStabilityRow{"СКО", "0,0100", "0,00"}));
    EXPECT_EQ(mpa[5], (service::TStabilityRow{"Размах", "0,0200", "0,00"}));
}

}  // namespace
