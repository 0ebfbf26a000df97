/*
 * Checks the conversion between civil time and a day count from 30.12.1899 in both directions, and
 * the texts made from it.
 */
#include "app/DateTime.h"

#include <gtest/gtest.h>

using namespace app;

TEST(DateTime, DaysSince1899) {
    struct Case {
        platform::TCivilTime t;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {{1899, 12, 30, 0, 0, 0}, 0.0, "30.12.1899 00:00:00"},
        {{1900, 3, 1, 0, 0, 0}, 61.0, "01.03.1900 00:00:00"},
        {{2026, 12, 16, 12, 0, 0}, 46372.5, "16.12.2026 12:00:00"},
        {{2024, 2, 29, 23, 59, 59}, 45351.0 + 86399.0 / 86400.0, "29.02.2024 23:59:59"},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(EncodeDateTime(c.t), c.value, 1e-9) << c.text;
        EXPECT_EQ(DateTimeText(c.value), c.text);
    }
    // The value is less than 0.1 ms short of midnight, so rounding carries into the next day's
    // date.
    EXPECT_EQ(DateText(46372.999999999), "17.12.2026");  // rounds to the next second
}
