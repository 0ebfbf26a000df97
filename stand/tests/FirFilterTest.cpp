/*
 * Checks the weighted moving average that smooths readings: Parse() loads the coefficients,
 * SetUse() switches the filter on, Push() feeds it and Output() gives the result. The filter is
 * active when it is switched on and holds accepted coefficients; pushes before that are dropped.
 */
#include <gtest/gtest.h>

#include "stand/FirFilter.h"

namespace {

using stand::TFIRFlter;

TEST(FirFilter, ParseAcceptsOnlyNumbersSummingToOne) {
    struct Case { const char* text; bool ok; size_t count; };
    const Case cases[] = {
        {"0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1", true, 10},
        {"0,5; 0.5", true, 2},
        {"1", true, 1},
        {"0.25;0.25;0.25;0.24", false, 0},   // sums to 0.99
        {"0.5;0.50009", true, 2},           // within 1e-4
        {"0.5;x;0.5", false, 0},
        {"", false, 0},
        {"0.5;;0.5", false, 0},
    };
    for (const Case& c : cases) {
        TFIRFlter fir;
        // Good coefficients go in first, so a count of 0 afterwards shows that a rejected text
        // also discards the earlier set.
        fir.Parse("0.5;0.5", ';');
        EXPECT_EQ(fir.Parse(c.text, ';'), c.ok) << c.text;
        EXPECT_EQ(fir.Coeffs.size(), c.count) << c.text;
        fir.SetUse(true);
        EXPECT_EQ(fir.Active(), c.ok) << c.text;
    }
}

TEST(FirFilter, OutputsTheLatestInputUntilTheHistoryIsFull) {
    TFIRFlter fir;
    ASSERT_TRUE(fir.Parse("0.5;0.5", ';'));
    fir.Push(2.0);  // inactive: ignored
    EXPECT_TRUE(fir.History.empty());
    fir.SetUse(true);
    EXPECT_DOUBLE_EQ(fir.Output(), -10.0);  // nothing yet
    fir.Push(2.0);
    EXPECT_DOUBLE_EQ(fir.Output(), 2.0);
    fir.Push(4.0);
    EXPECT_DOUBLE_EQ(fir.Output(), 3.0);
    fir.Push(8.0);
    EXPECT_DOUBLE_EQ(fir.Output(), 6.0);
    EXPECT_EQ(fir.History.size(), 2u);
}

TEST(FirFilter, OldestSampleTakesTheFirstCoefficient) {
    TFIRFlter fir;
    ASSERT_TRUE(fir.Parse("0.75;0.25", ';'));
    fir.SetUse(true);
    fir.Push(4.0);
    fir.Push(8.0);
    // This gives 5; with the coefficients the other way round it would be 7.
    EXPECT_DOUBLE_EQ(fir.Output(), 0.75 * 4.0 + 0.25 * 8.0);
}

}  // namespace
