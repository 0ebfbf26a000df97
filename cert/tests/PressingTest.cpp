// Hand-brake axles, required pressing and the checks of the weight and the
// hand-brake axles.
#include "cert/Pressing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cert {
namespace {

// Checks the arithmetic behind the required hand-brake axles and the required pressing, and the
// verdicts on what was entered. Both amounts are the train weight times a coefficient with the
// fraction dropped, so DropFraction's treatment of binary rounding decides the shown number.
// Inputs arrive as texts, and much of the tables covers empty, unreadable or unchosen ones.
TEST(PressingTest, DropFraction) {
    const struct {
        double X;
        long long Whole;
    } cases[] = {
        {28.8, 28},
        {0.29 * 100, 29},  // 28.999999999999996: a whole number in decimal
        {0.33 * 3600, 1188},
        {0.9999, 0},
        {0, 0},
        {-1.5, -1},
        {std::nan(""), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {1e300, 1000000000000000LL},
    };
    // Plain truncation would turn 0.29 * 100 into 28, so values a hair below a whole number count
    // as whole; 0.9999 is too far off and still gives 0. Negatives go toward zero, NaN and
    // infinity give 0, and huge values stop at 1e15.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.X);
        EXPECT_EQ(DropFraction(c.X), c.Whole);
    }
}

TEST(PressingTest, KPressCoefficient) {
    const struct {
        const char* Entry;
        double K;
    } cases[] = {
        {"0,010 / 0,8", 0.8}, {"0,000 / 0,4", 0.4}, {"0,5/10", 10}, {"1.2 / 20", 20},
        {"без коэффициента", 0.4}, {"0,010 / x", 0.4}, {"1/2/3", 0.4}, {"", 0.4},
    };
    // The number after the slash counts, with comma or dot. An entry without a readable number
    // there, or with a second slash, falls back to 0.4.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Entry);
        EXPECT_DOUBLE_EQ(KPressCoefficient(c.Entry), c.K);
    }
}

TEST(PressingTest, WantManualOs) {
    const std::optional<std::string> slope = std::string("0,010 / 0,8");
    const struct {
        const char* Bulk;
        std::optional<std::string> Entry;
        std::optional<std::string> Shown;
    } cases[] = {
        {"3600", slope, "28"},  // 28.8 with the fraction dropped
        {" 3600 ", slope, "28"},
        {"10000", std::string("0,000 / 0,29"), "29"},
        {"3600", std::string("0,000 / x"), "14"},  // 0.4 when the entry has no number
        {"", slope, ""},
        {"0", slope, ""},  // no number left from an earlier weight
        {"тонн", slope, ""},
        {"3600", std::nullopt, std::nullopt},  // nothing chosen: the shown value stays
        {"", std::nullopt, std::nullopt},
    };
    // The count is weight * coefficient / 100: 3600 * 0.8 / 100 = 28.8, shown as "28". An empty
    // string clears the shown value, while nullopt tells the caller to leave it, so the two must
    // stay distinct.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Bulk) + " " + c.Entry.value_or("(none)"));
        EXPECT_EQ(WantManualOs(c.Bulk, c.Entry), c.Shown);
    }
}

TEST(PressingTest, ForMultip) {
    const struct {
        const char* Bulk;
        std::optional<std::string> Multip;
        const char* Shown;
    } cases[] = {
        {"3600", std::string("0,33"), "1188"}, {"100", std::string("0,29"), "29"},
        {"3600", std::string("0.5"), "1800"},  {"3600", std::string("x"), "0"},
        {"3600", std::nullopt, ""},            {"", std::string("0,33"), ""},
        {"0", std::string("0,33"), ""},        {"-5", std::string("0,33"), ""},
    };
    // Here there is no division by 100: 3600 * 0.33 = 1188. An unreadable coefficient gives "0",
    // but no choice or a weight that is not positive gives an empty text.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Bulk) + " " + c.Multip.value_or("(none)"));
        EXPECT_EQ(ForMultip(c.Bulk, c.Multip), c.Shown);
    }
}

TEST(PressingTest, WeightAndHandBrakeChecks) {
    const struct {
        const char* Bulk;
        bool Ok;
    } weights[] = {{"", true}, {"  ", true}, {"3600", true}, {"0", false}, {"00", false}, {"x", false}, {"-5", false}};
    // An empty weight passes, but one that is filled in must be a positive number.
    for (const auto& c : weights) {
        SCOPED_TRACE(c.Bulk);
        EXPECT_EQ(BulkOk(c.Bulk), c.Ok);
    }
    const struct {
        const char* Present;
        const char* Wanted;
        bool Ok;
    } manual[] = {{"27", "28", false}, {"28", "28", true}, {"30", "28", true},
                  {"", "28", false},   {"5", "", true},    {"", "", true}};
    // Without a wanted count any entry passes; with one, an empty entry fails just as 27 of 28
    // does.
    for (const auto& c : manual) {
        SCOPED_TRACE(std::string(c.Present) + " of " + c.Wanted);
        EXPECT_EQ(ManualOsOk(c.Present, c.Wanted), c.Ok);
    }
}

}  // namespace
}  // namespace cert
