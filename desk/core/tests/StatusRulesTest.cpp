/*
 * Pins down the desk's small rules for lost readings, status texts, the start-up port question and
 * the closing question. The lost-reading counter and the error gate remember earlier calls, so
 * their tests build a fresh object and depend on the order of calls. The text functions and
 * DecideClose are judged by what they return.
 */
#include <gtest/gtest.h>

#include "deskcore/StartTexts.h"
#include "deskcore/StatusRules.h"

namespace {

TEST(DeskStatus, TenLostReadingsInARowReportOnceAndCountAgain) {
    desk::TNoLinkCounter counter;
    int reports = 0;
    for (int i = 0; i < 25; ++i)
        reports += counter.Take(-10.0) ? 1 : 0;
    // Reports fall on the 10th and 20th loss, and each one restarts the count, which leaves 5 of
    // the 25.
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(counter.Count(), 5);
}

TEST(DeskStatus, AnyGoodReadingRestartsTheCount) {
    // A negative reading that is not "no value" (a sensor slightly below
    // zero) counts as a good one too.
    for (double good : {0.0, 5.2, -0.3, -9.4}) {
        desk::TNoLinkCounter counter;
        // Nine losses stop one short of a report, so the good reading has a count to wipe.
        for (int i = 0; i < 9; ++i)
            counter.Take(-10.0);
        EXPECT_FALSE(counter.Take(good)) << good;
        EXPECT_EQ(counter.Count(), 0) << good;
        for (int i = 0; i < 9; ++i)
            EXPECT_FALSE(counter.Take(-10.0)) << good;
        EXPECT_TRUE(counter.Take(-10.0)) << good;
    }
}

TEST(DeskStatus, FeedLineTexts) {
    EXPECT_EQ(desk::FeedLineText("Чётная", 7.75, false, 0), "  Чётная, Давление НМ: 7,75 Атм");
    // The same -10 reads as 0,00 or as a lost link; only the third argument decides which.
    EXPECT_EQ(desk::FeedLineText("Чётная", -10, false, 0), "  Чётная, Давление НМ: 0,00 Атм");
    EXPECT_EQ(desk::FeedLineText("Чётная", -10, true, 0),
              "  Чётная, Давление НМ: отсутствует связь с установкой!");
}

TEST(DeskStatus, OneStandErrorBoxAMinute) {
    desk::TStandErrorGate gate;
    EXPECT_TRUE(gate.Show(1000));
    EXPECT_FALSE(gate.Show(1000 + 59999));
    // The minute runs from the box shown at 1000. The refused call at 60999 does not prolong it,
    // so 61000 passes.
    EXPECT_TRUE(gate.Show(1000 + 60000));
    EXPECT_FALSE(gate.Show(1000 + 60001));
}

TEST(DeskStatus, ClockAndTestTime) {
    EXPECT_EQ(desk::ClockText(9, 5, false), "09:05");
    EXPECT_EQ(desk::ClockText(9, 5, true), "09 05");
    EXPECT_EQ(desk::TestTimeText(-1, 5000, false), "");
    EXPECT_EQ(desk::TestTimeText(1000, 1000 + 125'000, false), "02:05");
    EXPECT_EQ(desk::TestTimeText(1000, 1000 + 125'999, true), "02 05");
    EXPECT_EQ(desk::WeekdayDateText(3, 16, 12, 2026), "Среда 16.12.2026");
}

TEST(DeskStart, PortsQuestionNamesEachFailingPortOnceInOrder) {
    EXPECT_EQ(desk::PortsQuestion({}), "");
    EXPECT_EQ(desk::PortsQuestion({2}),
              "Не удалось открыть порт(ы) COM2. Проверьте настройки.\r\n"
              "Доступна работа с журналом и эмуляция. Продолжить?");
    // The second 3 is dropped, and the ports keep the order given instead of being sorted.
    EXPECT_EQ(desk::PortsQuestion({3, 1, 3}),
              "Не удалось открыть порт(ы) COM3 и COM1. Проверьте настройки.\r\n"
              "Доступна работа с журналом и эмуляция. Продолжить?");
}

TEST(DeskClose, QuestionTellsWhatIsTrue) {
    using C = desk::TChannelClose;
    const auto idle = desk::DecideClose({C{false, false}, C{false, true}});
    EXPECT_FALSE(idle.Ask);
    EXPECT_TRUE(idle.ToEnd.empty());

    // The first flag puts a channel's index into ToEnd. One such channel with its second flag
    // false is enough for the "не сохранены" wording.
    const auto unsaved = desk::DecideClose({C{false, false}, C{true, true}, C{true, false}});
    EXPECT_TRUE(unsaved.Ask);
    EXPECT_EQ(unsaved.Question, "Результаты опробования не сохранены. Завершить работу с системой?");
    EXPECT_EQ(unsaved.ToEnd, (std::vector<int>{1, 2}));

    const auto saved = desk::DecideClose({C{true, true}});
    EXPECT_TRUE(saved.Ask);
    EXPECT_EQ(saved.Question.find("не сохранены"), std::string::npos);
    EXPECT_EQ(saved.ToEnd, (std::vector<int>{0}));
}

}  // namespace
