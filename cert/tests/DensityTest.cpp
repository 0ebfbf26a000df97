// Density norms, shown texts and the verdict the form and the journal page share.
#include "cert/Density.h"

#include "app/Vocabulary.h"
#include "journal/VU45Proxy.h"

#include <gtest/gtest.h>

namespace cert {
namespace {

// The counts come in pairs on both sides of each table bound, such as 99 and 100, so a change from
// "less than" to "at most" in the lookup would fail here.
TEST(DensityTest, NormByAxleCount) {
    const struct {
        int Axles;
        std::optional<int> Norm;
    } cases[] = {
        {-5, std::nullopt}, {0, std::nullopt}, {1, 58},   {99, 58},  {100, 40}, {149, 40},
        {150, 29},          {199, 29},         {200, 25}, {249, 25}, {250, 23}, {299, 23},
        {300, 20},          {349, 20},         {350, 17}, {399, 17}, {400, 15}, {449, 15},
        {450, 13},          {479, 13},         {480, std::nullopt},  {5000, std::nullopt},
    };
    for (const auto& c : cases) {
        // Adds the axle count to a failure message, since the loop would otherwise not tell which
        // case failed.
        SCOPED_TRACE(c.Axles);
        EXPECT_EQ(DensityNorm(c.Axles), c.Norm);
    }
}

// 5.29 and 5.3 sit on both sides of the threshold. The last two rows show that a high pressure
// does not create a norm where the axle count has none.
TEST(DensityTest, HighChargingPressureRelaxesTheNorm) {
    const struct {
        int Axles;
        double Charge;
        std::optional<double> Required;
    } cases[] = {
        {220, 5.0, 25.0},
        {220, 5.29, 25.0},
        {220, 5.3, 22.5},
        {220, 0.53 * 10, 22.5},  // charging pressure typed in MPa
        {220, 6.0, 22.5},
        {220, -1, 25.0},  // no charging pressure
        {0, 5.3, std::nullopt},
        {480, 5.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Axles) + " axles at " + std::to_string(c.Charge));
        // The values are compared exactly, which holds because 25 x 0.9 rounds to 22.5 in double.
        // A norm with a less even product might need a tolerance.
        EXPECT_EQ(RequiredDensity(c.Axles, c.Charge), c.Required);
    }
}

// A value of exactly 90 is shown plainly and 91 is the first to become ">90". The unmeasured case
// stays empty even when unstable, so an apostrophe never stands alone.
TEST(DensityTest, ShownText) {
    const struct {
        int Seconds;
        bool Unstable;
        const char* Text;
    } cases[] = {
        {-1, false, ""}, {-1, true, ""},     {0, false, "0"},       {25, false, "25"},
        {25, true, "25'"}, {90, false, "90"}, {91, false, ">90"},  {95, true, ">90'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Seconds);
        EXPECT_EQ(DensityShownText(c.Seconds, c.Unstable), c.Text);
    }
}

// Covers writing and reading of labels. The reading cases include text before "Пл.", a missing or
// unreadable flag, and a label of another kind whose '#' must not be cut off.
TEST(DensityTest, ChartLabels) {
    EXPECT_EQ(DensityLabel("24", true), "Пл.24#-1");
    EXPECT_EQ(DensityLabel(">90'", false), "Пл.>90'#0");
    const struct {
        const char* Label;
        const char* Text;
        bool Red;
    } cases[] = {
        {"Пл.24#-1", "Пл.24", true},   {"Пл.24#1", "Пл.24", true},    {"Пл.30#0", "Пл.30", false},
        {"ТМП Пл.30#0", "ТМП Пл.30", false}, {"Пл.30#x", "Пл.30", false}, {"Пл.30#", "Пл.30", false},
        {"Пл.30", "Пл.30", false},     {"ЧТ5#1", "ЧТ5#1", false},     {"", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        const TChartLabel label = ReadChartLabel(c.Label);
        EXPECT_EQ(label.Text, c.Text);
        EXPECT_EQ(label.Red, c.Red);
    }
    // What the form writes, the chart reads back.
    for (bool red : {false, true})
        EXPECT_EQ(ReadChartLabel(DensityLabel("25", red)).Red, red);
}

// These repeat the wording of the verdict, line ends included, so a change to a message there has
// to be made here too. Combined cases join them in the order the verdict appends them.
constexpr const char* ReleaseLow = "Низкая плотность на отпуске.\r\n";
constexpr const char* BrakeLow = "Низкая плотность на торможении.\r\n";
constexpr const char* Worse = "На торможении плотность ниже чем на отпуске более чем на 10%.\r\n";
constexpr const char* UnstableLeak = "Плотность измерена при нестабильной утечке в ТМ.\r\n";
constexpr const char* InNorm = "Плотность в норме.\r\n";

// Each case is a full input with the whole expected text, so an additional or missing message
// fails as well as a wrong one. For example, 35 and 30 s with 120 axles: the norm is 40 s, so both
// are low, and 10 x 5 = 50 exceeds 35, so the ratio message follows.
TEST(DensityTest, VerdictTexts) {
    const struct {
        // The initialisers give release time, brake time, axles, charging pressure and the
        // unstable mark, in that order.
        TDensityInput In;
        std::string Text;
    } cases[] = {
        {{24, 30, 220, 5.0, false}, ReleaseLow},
        {{24, 30, 220, 5.3, false}, InNorm},
        {{35, 50, 120, 5.0, false}, ReleaseLow},
        {{5, 5, 500, 5.0, false}, InNorm},
        {{100, 85, 300, 5.0, false}, Worse},
        {{100, 90, 300, 5.0, false}, InNorm},  // exactly 10 % is still acceptable
        {{40, 35, 300, 5.0, false}, Worse},
        // A low release value does not hide a low value after braking.
        {{35, 33, 120, 5.0, false}, std::string(ReleaseLow) + BrakeLow},
        {{35, 30, 120, 5.0, false}, std::string(ReleaseLow) + BrakeLow + Worse},
        // A zero release time is measured, low, and gives no ratio.
        {{0, 0, 120, 5.0, false}, std::string(ReleaseLow) + BrakeLow},
        {{0, 50, 120, 5.0, false}, ReleaseLow},
        {{150, 95, 120, 5.0, false}, Worse},  // as read from an older journal
        {{DensityKept(150), DensityKept(95), 120, 5.0, false}, InNorm},  // both kept as ">90"
        {{DensityKept(150), 80, 120, 5.0, false}, Worse},
        {{-1, -1, 120, 5.0, false}, "Не выполнена проверка плотности.\r\n"},
        {{-1, 50, 120, 5.0, false}, "Не выполнена проверка плотности на отпуске.\r\n"},
        {{50, -1, 120, 5.0, false}, "Не выполнена проверка плотности на торможении.\r\n"},
        {{-1, 30, 120, 5.0, false}, std::string("Не выполнена проверка плотности на отпуске.\r\n") + BrakeLow},
        {{50, 50, -1, 5.0, false}, "Не указано число осей.\r\n"},
        {{50, 50, 0, 5.0, false}, "Не указано число осей.\r\n"},
        {{-1, -1, -1, 5.0, false}, "Не выполнена проверка плотности.\r\nНе указано число осей.\r\n"},
        {{10, 10, -1, 5.0, false}, "Не указано число осей.\r\n"},  // no norm without axles
        {{50, 50, 120, 5.0, true}, UnstableLeak},
        {{35, 50, 120, 5.0, true}, std::string(ReleaseLow) + UnstableLeak},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.In.Release) + "/" + std::to_string(c.In.Brake) + " s, " +
                     std::to_string(c.In.Axles) + " axles");
        const TDensityVerdict v = DensityVerdict(c.In);
        EXPECT_EQ(v.Text, c.Text);
        // The text for "in norm" and a passed verdict must go together, so every other text in the
        // table also checks that Passed is false.
        EXPECT_EQ(v.Passed(), c.Text == InNorm);
        EXPECT_EQ(v.Hint(), app::Trim(c.Text));
    }
}

// Checks the flags for each position separately. An unmeasured side is not marked bad, as with -1
// and 24. The brake side also fails on the ratio alone: 35 s is above the norm of 25 s, but 10 x
// (40 - 35) = 50 exceeds 40.
TEST(DensityTest, FormColoursFollowTheVerdict) {
    // 220 axles at 5.0: norm 25 s.
    const struct {
        int Release, Brake;
        bool ReleaseOk, BrakeOk;
    } cases[] = {
        {24, 30, false, true}, {25, 25, true, true}, {40, 35, true, false},  // 12.5 % lower
        {40, 24, true, false}, {-1, 24, true, false}, {24, -1, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Release) + "/" + std::to_string(c.Brake));
        // Only the two times vary; axles and pressure stay fixed so that the norm is the same for
        // every case.
        const TDensityVerdict v = DensityVerdict({c.Release, c.Brake, 220, 5.0, false});
        EXPECT_EQ(v.ReleaseShownOk(), c.ReleaseOk);
        EXPECT_EQ(v.BrakeShownOk(), c.BrakeOk);
    }
}

// Puts the given texts into a record just as they are, so a test can also store unreadable or
// marked values. The pressure text has to suit the unit: "0,53" goes with unit 1, "5,3" with unit
// 0.
void Fill(journal::TVU45Proxy& r, int unit, const std::string& axles, const std::string& go,
          const std::string& brake, const std::string& charge) {
    r.SetUnit(unit);
    r.SetFieldText("AllOs", axles);
    r.SetFieldText("DensityGo", go);
    r.SetFieldText("DensityBrake", brake);
    r.SetFieldText("PressureGo", charge);
}

// Goes through the record overload, so it tests the reading of stored texts as well as the
// judgement.
TEST(DensityTest, VerdictOfAStoredCertificate) {
    // The first two cases differ only in charging pressure: 24 s passes against 22.5 s at 5.3 atm
    // but is low against 25 s at 5.0. The unstable cases show that a trailing apostrophe does not
    // spoil the number and that a mark on either field is enough. The huge axle count is clamped,
    // finds no norm, and so lets even 1 s pass.
    const struct {
        int Unit;
        const char *Axles, *Go, *Brake, *Charge;
        std::string Text;
    } cases[] = {
        {1, "220", "24", ">90", "0,53", InNorm},  // 5.3 atm written in MPa
        {0, "220", "24", ">90", "5,0", ReleaseLow},
        {0, "220", "30'", "30", "5,0", UnstableLeak},
        {0, "220", "30", ">90'", "5,0", UnstableLeak},
        {0, "220", "много", "", "5,0", "Не выполнена проверка плотности.\r\n"},
        {0, "", "30", "30", "", "Не указано число осей.\r\n"},
        {0, "99999999999", "1", "1", "5,0", InNorm},  // beyond every norm row
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Axles) + " " + c.Go + " / " + c.Brake);
        // A new record for each case keeps fields of an earlier one from influencing the result.
        journal::TVU45Proxy r;
        Fill(r, c.Unit, c.Axles, c.Go, c.Brake, c.Charge);
        EXPECT_EQ(DensityVerdict(r).Text, c.Text);
    }
}

// Compares two routes for the same measurement: numbers limited by DensityKept go straight to the
// verdict, while the unlimited ones are turned into texts, stored and read back. They agree only
// if ">90" is read back as the limited value, which is why 90, 91 and 150 are among the times.
TEST(DensityTest, JournalPageAgreesWithTheForm) {
    // Whatever the form measured, the page reading the stored texts back
    // reaches the same verdict.
    const int seconds[] = {-1, 0, 1, 12, 13, 22, 23, 24, 25, 36, 40, 58, 60, 89, 90, 91, 150};
    // -1 and 0 both stand for no axle count; the others lie at the table bounds, inside the table
    // and, with 480, beyond its end.
    const int axles[] = {-1, 0, 1, 99, 100, 220, 479, 480};
    const char* charges[] = {"5,0", "5,3"};
    for (int go : seconds)
        for (int brake : seconds)
            for (int n : axles)
                for (const char* charge : charges)
                    for (bool unstable : {false, true}) {
                        // For a negative time the shown text is empty and carries no apostrophe,
                        // so the page could not learn of the instability the form was told about.
                        if (unstable && go < 0)
                            continue;  // the mark belongs to a shown value
                        // The third character of the charge text is the digit after the comma, so
                        // "5,3" selects 5.3 and "5,0" selects 5.0.
                        const TDensityVerdict form = DensityVerdict(
                            {DensityKept(go), DensityKept(brake), n, charge[2] == '3' ? 5.3 : 5.0, unstable});
                        journal::TVU45Proxy r;
                        // A missing axle count is stored as empty text, as an unfilled field would
                        // be. Only the release value gets the mark, since one marked field is
                        // enough for the reader.
                        Fill(r, 0, n < 0 ? "" : std::to_string(n), DensityShownText(go, unstable),
                             DensityShownText(brake, false), charge);
                        // Stops at the first mismatch, because one fault could otherwise report
                        // thousands of combinations; the message names the one that failed.
                        ASSERT_EQ(DensityVerdict(r).Text, form.Text)
                            << go << "/" << brake << " s, " << n << " axles, " << charge << ", unstable "
                            << unstable;
                    }
}

}  // namespace
}  // namespace cert
