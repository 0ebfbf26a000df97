// The certificate form's rules without a window.
#include "deskcore/VU45Rules.h"

#include "app/Vocabulary.h"

#include <gtest/gtest.h>

namespace {

TEST(VU45RulesTest, InfoLineCountsFromThePresentation) {
    EXPECT_EQ(desk::InfoLine(0, 9, 5, 3, "Начало"), "00:00 (09:05:03) Начало");
    // 125999 ms is 2 min 5.999 s; the part of a second is cut, not rounded up to 02:06.
    EXPECT_EQ(desk::InfoLine(125999, 23, 59, 59, "x"), "02:05 (23:59:59) x");
    // A test longer than 99 minutes keeps every digit of its minutes.
    EXPECT_EQ(desk::InfoLine(3 * 3600 * 1000, 0, 0, 0, ""), "180:00 (00:00:00) ");
}

TEST(VU45RulesTest, EndQuestionByModeAndState) {
    using Q = desk::TEndQuestion;
    struct Case {
        int mode;
        bool changed;
        bool ask;
        Q expected;
    };
    // A presented train is asked about only when something has changed, while a density test is
    // offered for saving even unchanged. With `ask` off, or with no mode, there is no question.
    const Case cases[] = {
        {app::modPresented, true, true, Q::Abandon}, {app::modPresented, false, true, Q::None},
        {app::modPresented, true, false, Q::None},   {app::modDensity, false, true, Q::Save},
        {app::modLoad, true, false, Q::None},         {app::modNone, true, true, Q::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk::EndQuestion(c.mode, c.changed, c.ask), c.expected) << c.mode << c.changed << c.ask;
}

TEST(VU45RulesTest, StartChecks) {
    using V = desk::TStartVerdict;
    struct Case {
        const char* name;
        desk::TStartInput input;
        V expected;
    };
    // After the mode come the axle count, the stable flag, a value limited for integrity, and the
    // head and wave flags. The limit itself passes: 2500 goes, 2600 is refused. Braking goes even
    // with no axles, an unstable state, 9000 and both flags set.
    const Case cases[] = {
        {"density without axles", {app::modDensity, 0, true, 0, false, false}, V::Refuse},
        {"density unstable", {app::modDensity, 200, false, 0, false, false}, V::AskUnstable},
        {"density stable", {app::modDensity, 200, true, 0, false, false}, V::Go},
        {"integrity not charged", {app::modIntegrality, 200, true, 2600, false, false}, V::Refuse},
        {"integrity at the limit", {app::modIntegrality, 200, true, 2500, false, false}, V::Go},
        {"integrity wave left", {app::modIntegrality, 200, true, 100, true, true}, V::RefuseNotice},
        {"wave without head ignored", {app::modIntegrality, 200, true, 100, false, true}, V::Go},
        {"braking never checked", {app::modBraking, 0, false, 9000, true, true}, V::Go},
    };
    for (const Case& c : cases)
        EXPECT_EQ(desk::CheckStart(c.input).Verdict, c.expected) << c.name;
    // The text is checked on the case at index 0, so "density without axles" must stay first in
    // the table.
    EXPECT_EQ(desk::CheckStart(cases[0].input).Text, "Укажите число осей поезда.");
}

TEST(VU45RulesTest, AlgorithmFiles) {
    EXPECT_TRUE(desk::RunsAlgorithm(app::modIntegrality));
    EXPECT_TRUE(desk::RunsAlgorithm(app::modArrow));
    EXPECT_FALSE(desk::RunsAlgorithm(app::modDensity));
    // The expected file name is built from the mode's own name, so it follows the vocabulary if a
    // name is changed there.
    const std::string integrity = app::ModeName(app::modIntegrality);
    EXPECT_EQ(desk::AlgorithmFile("/st", app::modIntegrality, false), "/st/Rejims/" + integrity + ".txt");
    // A folder that already ends in a slash gets no second one, and the true flag adds "_r" before
    // the extension.
    EXPECT_EQ(desk::AlgorithmFile("/st/", app::modIntegrality, true), "/st/Rejims/" + integrity + "_r.txt");
    // Slow braking has one file whatever the blocks.
    const std::string slow = app::ModeName(app::modSlowBraking);
    EXPECT_EQ(desk::AlgorithmFile("/st", app::modSlowBraking, true), "/st/Rejims/" + slow + ".txt");
}

}  // namespace
