// The 16-bit value code that set-points, rates and outputs travel as.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "stand/ControllerCommands.h"

namespace {

TEST(ValueCode, ScalesAndClampsToOneThrough65535) {
    struct Case {
        double value;
        uint16_t code;
    };
    const Case cases[] = {
        {0.0, 1},        // the device takes 0 as "no value": the least is 1
        {-2.5, 1},
        {std::numeric_limits<double>::quiet_NaN(), 1},
        {1e-6, 1},       // truncates to 0, still sent as 1
        {0.3, 2184},     // 2184.5 truncated
        {0.9, 6553},
        {5.0, 36408},
        {8.9999, 65534},
        {9.0, 65535},
        {12.0, 65535},
        {std::numeric_limits<double>::infinity(), 65535},
    };
    for (const Case& c : cases) EXPECT_EQ(stand::ValueCode(c.value), c.code) << c.value;
}

}  // namespace
