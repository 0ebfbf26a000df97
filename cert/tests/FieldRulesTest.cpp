// Keys the typed fields accept, their lengths, the wagon-number and
// tail-pressure checks.
#include "cert/FieldRules.h"

#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace cert {
namespace {

// Checks the rules for typed certificate fields from single keys up to whole values. A field name
// selects the input rule and the length, and the finished texts then go through the wagon-number
// and tail-pressure checks. Pressures may be typed in either unit, but the tail check compares
// them in atm, so several cases repeat the same limit in both units. The last step turns a
// measured tail pressure into the value to store.
TEST(FieldRulesTest, KeysByField) {
    const struct {
        const char* Field;
        TInputRule Rule;
    } fields[] = {
        {"MiddleVagon1", TInputRule::Digits}, {"middlevagon6", TInputRule::Digits}, {"EndVagon", TInputRule::Digits},
        {"AllOs", TInputRule::Digits},        {"ManualOs", TInputRule::Digits},     {"Bulk", TInputRule::Digits},
        {"ExitShtok2", TInputRule::Digits},   {"TimeLeft", TInputRule::Digits},     {"Composit", TInputRule::Digits},
        {"TrainNumber", TInputRule::Digits},  {"PressureEnd", TInputRule::Pressure}, {"LocoSeries", TInputRule::Free},
        {"Nothing", TInputRule::Free},
    };
    // Names match without regard to case, as "middlevagon6" shows, and an unknown name falls back
    // to Free.
    for (const auto& f : fields) {
        SCOPED_TRACE(f.Field);
        EXPECT_EQ(InputRule(f.Field), f.Rule);
    }
    const struct {
        char32_t Key;
        bool Digits, Pressure;
    } keys[] = {
        {U'0', true, true}, {U'9', true, true},   {8, true, true},     {U',', false, true},
        {U'.', false, false}, {U'a', false, false}, {U'Ж', false, false}, {U' ', false, false},
        {U'-', false, false}, {13, false, false},
    };
    // Key 8 is backspace and must pass the restricted rules, or a typed digit could not be erased.
    // Enter, 13, is refused by both, and Pressure takes the comma but not the dot.
    for (const auto& k : keys) {
        SCOPED_TRACE(int(k.Key));
        EXPECT_EQ(AcceptsKey(TInputRule::Digits, k.Key), k.Digits);
        EXPECT_EQ(AcceptsKey(TInputRule::Pressure, k.Key), k.Pressure);
        EXPECT_TRUE(AcceptsKey(TInputRule::Free, k.Key));
    }
}

TEST(FieldRulesTest, MaxLength) {
    const struct {
        const char* Field;
        int Unit, Length;
    } cases[] = {
        {"MiddleVagon3", 0, 8}, {"EndVagon", 0, 8},    {"AllOs", 0, 3},      {"Bulk", 0, 5},
        {"TrainNumber", 0, 4},  {"LocoSeries", 0, 11}, {"PressureEnd", 0, 3}, {"PressureEnd", 2, 3},
        {"PressureEnd", 1, 4},  {"DensityGo", 0, 0},
    };
    // A pressure in unit 1 needs four characters, as in "0,46", while "4,6" in the other units
    // fits in three.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " unit " + std::to_string(c.Unit));
        EXPECT_EQ(MaxLength(c.Field, c.Unit), c.Length);
    }
}

TEST(FieldRulesTest, WagonNumberComplete) {
    const struct {
        const char* Text;
        bool Complete;
    } cases[] = {{"", false}, {"1234567", false}, {"1234567 ", false}, {"12345678", true},
                 {" 12345678 ", true}, {"АБВГДЕЖ", false}, {"АБВГДЕЖЗ", true}};
    // Length is counted in characters after trimming: "1234567 " has only seven, and seven
    // Cyrillic letters fail although they take fourteen bytes in UTF-8. Digits are not required
    // here, since eight letters pass.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(WagonNumberComplete(c.Text), c.Complete);
    }
}

TEST(FieldRulesTest, TailPressureFromTexts) {
    const struct {
        const char *Axles, *Tail, *Charge;
        int Unit;
        bool Ok;
    } cases[] = {
        {"300", "4,7", "5,0", 0, true},    {"300", "4,6", "5,0", 0, false}, {"301", "4,5", "5,0", 0, true},
        {"300", "0,47", "0,50", 1, true},  {"300", "0,46", "0,50", 1, false}, {"", "4,7", "5,0", 0, false},
        {"x", "4,7", "5,0", 0, false},     {"300", "", "5,0", 0, true},     {"300", "4,0", "", 0, true},
        {" 300 ", " 4.6 ", "5.0", 0, false},
    };
    // With a charge of 5,0 the limit at 300 axles lies between 4,6 and 4,7, while 301 axles
    // already pass with 4,5. A missing tail or charge pressure passes, but a missing or unreadable
    // axle count fails.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Axles) + " axles, " + c.Tail + " of " + c.Charge);
        EXPECT_EQ(TailPressureCheck(c.Axles, c.Tail, c.Charge, c.Unit).Ok, c.Ok);
    }
}

TEST(FieldRulesTest, TailPressureOfAStoredCertificate) {
    journal::TVU45Proxy r;
    r.SetUnit(1);
    r.SetFieldText("AllOs", "300");
    r.SetFieldText("PressureGo", "0,50");
    r.SetFieldText("PressureEnd", "0,46");
    const app::TTailCheck check = TailPressureCheck(r);
    EXPECT_FALSE(check.Ok);
    // The expected message is built from atm values, so the record's 0,46 and 0,50 must have been
    // converted to 4.6 and 5.0 first.
    EXPECT_EQ(check.Message, app::CheckTailPressure(300, 4.6, 5.0).Message);
    EXPECT_TRUE(TailPointPasses(r, 4.7));  // block readings are in atm
    EXPECT_FALSE(TailPointPasses(r, 4.6));
    r.SetFieldText("AllOs", "");
    // Without an axle count no reading passes, not even 4.9, which is above the limit for 300
    // axles.
    EXPECT_FALSE(TailPointPasses(r, 4.9));
}

TEST(FieldRulesTest, TailPressureToStore) {
    const struct {
        double Tail, Charge, Stored;
    } cases[] = {
        {4.8, 5.0, 4.8}, {5.2, 5.0, 5.0}, {5.0, 5.0, 5.0}, {0.001, 5.0, -1},
        {0, 5.0, -1},    {-10, 5.0, -1},  {4.8, -1, 4.8},  {4.8, 0, 4.8},
    };
    // A tail above the charge is cut to it, so 5.2 of 5.0 stores 5.0. A charge of zero or below
    // sets no cap. A tail at or next to zero, or negative, gives -1 for no value.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Tail) + " of " + std::to_string(c.Charge));
        EXPECT_DOUBLE_EQ(TailPressureToStore(c.Tail, c.Charge), c.Stored);
    }
}

}  // namespace
}  // namespace cert
