// The journal page on a real journal file: the dates, the tests of a date,
// the details with their verdicts, and deleting with the question.
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QApplication>
#include <atomic>
#include <filesystem>
#include <future>
#include <thread>
#include <fstream>
#include <gtest/gtest.h>

#include "../src/JournalPage.h"
#include "BoxAnswer.h"
#include "JournalFixture.h"
#include "app/Settings.h"
#include "desk/QtBridge.h"
#include "journal/JournalMaintenance.h"
#include "journal/JournalPrompts.h"
#include "journal/SQLiteDatabase.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "testutil/TempDir.h"

namespace {

using desk::test::JournalPageTest;
using desk::test::TBoxAnswer;
using desk::test::TSeed;

TEST_F(JournalPageTest, AnEmptyJournalShowsNothingAndKeepsWorking) {
    Show();
    EXPECT_EQ(Dates()->count(), 0);
    EXPECT_EQ(Records()->topLevelItemCount(), 0);
    EXPECT_FALSE(page_.HasDates());
    EXPECT_EQ(page_.SelectedRecord(), nullptr);
    page_.DeleteSelectedRecord();  // nothing chosen: no question, no change
}

TEST_F(JournalPageTest, DatesNewestFirstAndTheTestsOfTheChosenDate) {
    Seed({"01.03.2025", "08:10", "1001", "120", "35", "50", ""});
    Seed({"01.03.2025", "10:20", "1002", "300", "100", "85", "Утечка в ТМ;Заужение ТМ;"});
    Seed({"02.03.2025", "07:00", "2001", "500", "10", "10", ""});
    Show();
    EXPECT_EQ(DateTexts(), QStringList({"02.03.2025", "01.03.2025"}));
    EXPECT_EQ(Trains(), QStringList({"2001"}));

    ClickDate(1);
    ASSERT_EQ(Trains(), QStringList({"1002", "1001"}));  // latest start first
    QTreeWidgetItem* first = Records()->topLevelItem(0);
    EXPECT_EQ(first->text(1), "10:20");
    EXPECT_EQ(first->text(5), "09:40 (" + QString::number(page_.SelectedRecord()->TestMinutes()) + " мин)");
    EXPECT_TRUE(Records()->isColumnHidden(0));  // shifts are not registered

    // 300 axles, 100 s after release, 85 s after braking: only the 10 % rule fails.
    EXPECT_EQ(Info("DensityJ")->text(), " 100 / 85");
    EXPECT_EQ(Info("DensityJ")->toolTip(), "На торможении плотность ниже чем на отпуске более чем на 10%.");
    EXPECT_EQ(Info("stTimeFindZO")->text(), " 2 мин 05 сек");
    auto* faults = page_.findChild<QComboBox*>("cbAchingJ");
    ASSERT_EQ(faults->count(), 2);
    EXPECT_EQ(faults->currentText(), "Утечка в ТМ");
    EXPECT_EQ(faults->toolTip(), "Выявлены неисправности");

    ClickRecord(1);
    // 120 axles: release below its norm, braking within it.
    EXPECT_EQ(Info("DensityJ")->toolTip(), "Низкая плотность на отпуске.");
    EXPECT_EQ(faults->count(), 0);
    EXPECT_EQ(faults->toolTip(), "Неисправностей не выявлено");
    EXPECT_TRUE(page_.SelectedRecord()->DetailsLoaded);
    EXPECT_EQ(page_.SelectedRecord()->SampleCount(), 30);
}

TEST_F(JournalPageTest, DeleteAsksFirstAndNeverLeavesADeletedRecordSelectable) {
    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    Seed({"02.03.2025", "07:00", "2001", "120", "60", "60", ""});
    Seed({"02.03.2025", "09:00", "2002", "120", "60", "60", ""});
    Show();
    ASSERT_EQ(Trains(), QStringList({"2002", "2001"}));

    {
        TBoxAnswer no("Нет");
        page_.DeleteSelectedRecord();
        ASSERT_TRUE(no.Answered());
        EXPECT_EQ(no.Text(), "Вы действительно хотите удалить запись?");
    }
    EXPECT_EQ(Trains(), QStringList({"2002", "2001"}));

    {
        TBoxAnswer yes("Да");
        page_.DeleteSelectedRecord();
        ASSERT_TRUE(yes.Answered());
    }
    EXPECT_EQ(Trains(), QStringList({"2001"}));
    ASSERT_NE(page_.SelectedRecord(), nullptr);
    EXPECT_EQ(page_.SelectedRecord()->FieldText("TrainNumber"), "2001");

    ClickDate(1);
    {
        TBoxAnswer yes("Да");
        page_.DeleteSelectedRecord();
        ASSERT_TRUE(yes.Answered());
    }
    // The dates are read again: the emptied date is no longer listed, and
    // the page shows the date that is left.
    EXPECT_EQ(DateTexts(), QStringList({"02.03.2025"}));
    EXPECT_EQ(Trains(), QStringList({"2001"}));
    ASSERT_NE(page_.SelectedRecord(), nullptr);
    EXPECT_EQ(page_.SelectedRecord()->FieldText("TrainNumber"), "2001");
    EXPECT_EQ(db_->CountRecords(), 3);  // deleted records stay marked in the journal
}

TEST_F(JournalPageTest, ARecordWithDamagedCurvesShowsItsFields) {
    const int64_t id = Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    db_->Main()->ExecuteWith("UPDATE [VU45] SET [Data] = ?, [MiEnd] = ? WHERE ID = ?",
                             {std::string("\x01\x02*;;*garbage"), std::string("1*"), id});
    Show();
    ASSERT_EQ(Trains(), QStringList({"1001"}));
    EXPECT_EQ(Info("DensityJ")->text(), " 60 / 60");
    EXPECT_EQ(Info("EndPressureJ")->text().trimmed().isEmpty(), false);
}

}  // namespace

namespace {

TEST_F(JournalPageTest, PrintOptionsAreWrittenAtOnceAndTheMenuNeedsDates) {
    auto menu = std::unique_ptr<QMenu>(page_.CreatePrintMenu(nullptr));
    page_.SetJournal(db_.get(), &settings_);
    page_.ShowJournal(false);
    EXPECT_FALSE(menu->isEnabled());  // nothing to print yet

    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    page_.ShowJournal(false);
    EXPECT_TRUE(menu->isEnabled());
    page_.AllowPrint(false);  // a direction page is shown
    EXPECT_FALSE(menu->isEnabled());

    app::TVoktPrintSetting& print = *settings_.PrintSetting;
    auto item = [&](const QString& name) { return menu->findChild<QAction*>(name); };
    ASSERT_NE(item("N7_6"), nullptr);
    item("N7_6")->trigger();
    EXPECT_TRUE(print.Econom());
    EXPECT_EQ(print.EconomMode(), 6);
    item("N7_0")->trigger();
    EXPECT_FALSE(print.Econom());
    EXPECT_EQ(print.EconomMode(), 0);

    // Comments on their own sheet only when comments are printed at all.
    QAction* comments = nullptr;
    QAction* onNewPage = nullptr;
    for (QAction* a : menu->findChildren<QAction*>()) {
        if (a->text() == "... печать комментариев")
            comments = a;
        if (a->text() == "... комментарии на листе")
            onNewPage = a;
    }
    ASSERT_TRUE(comments && onNewPage);
    comments->setChecked(false);
    EXPECT_FALSE(print.PrintComments());
    EXPECT_FALSE(onNewPage->isEnabled());
    comments->setChecked(true);
    EXPECT_TRUE(print.PrintComments());
    EXPECT_TRUE(onNewPage->isEnabled());

    // A click on an option keeps its menu open, the item still highlighted.
    auto* economy = menu->findChild<QMenu*>("miEconomMenu");
    ASSERT_NE(economy, nullptr);
    economy->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(economy));
    QAction* cross = item("N7_7");
    QTest::mouseClick(economy, Qt::LeftButton, {}, economy->actionGeometry(cross).center());
    EXPECT_EQ(print.EconomMode(), 7);
    EXPECT_TRUE(cross->isChecked());
    EXPECT_TRUE(economy->isVisible());
    economy->close();

    // A second page on the same settings starts from what was written.
    desk::TJournalPage again;
    again.SetJournal(db_.get(), &settings_);
    auto menu2 = std::unique_ptr<QMenu>(again.CreatePrintMenu(nullptr));
    EXPECT_TRUE(menu2->findChild<QAction*>("N7_7")->isChecked());
}

}  // namespace

namespace {

TEST_F(JournalPageTest, ArchiveMovesOffTheWindowThreadAndOneJobAtATime) {
    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    Seed({"01.03.2025", "09:10", "1002", "120", "60", "60", ""});
    Seed({"05.03.2025", "07:00", "5001", "120", "60", "60", ""});
    Show();
    ASSERT_EQ(Dates()->count(), 2);

    prompts_.Errors.clear();  // what the fresh journal reported on creation
    std::promise<void> gate;
    std::shared_future<void> open = gate.get_future().share();
    const std::thread::id window = std::this_thread::get_id();
    std::atomic<bool> offWindowThread{false};
    ASSERT_TRUE(page_.RunJob([&, open] {
        offWindowThread = std::this_thread::get_id() != window;
        open.wait();
        journal::MoveToArchive(*db_, {2025, 3, 1}, {2025, 3, 2});
    }));
    EXPECT_FALSE(page_.isEnabled());  // nothing reads the journal meanwhile
    {
        TBoxAnswer ok("OK");
        EXPECT_FALSE(page_.RunJob([] {}));
        ASSERT_TRUE(ok.Answered());
        EXPECT_EQ(ok.Text(), desk::JournalBusyText);
    }
    gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page_.JobRunning(); }, 20000));
    EXPECT_TRUE(offWindowThread);
    EXPECT_TRUE(page_.isEnabled());
    EXPECT_EQ(prompts_.Errors, std::vector<std::string>{});
    EXPECT_EQ(db_->CountRecords(), 1);
    EXPECT_EQ(DateTexts(), QStringList({"05.03.2025"}));  // the page was read again
    EXPECT_EQ(Trains(), QStringList({"5001"}));
}

// The journal's questions asked from a job reach the window's thread and the
// job waits for the operator's answer.
TEST(JournalPromptsTest, AQuestionFromAWorkerIsAskedOnTheWindowThread) {
    desk::TQtJournalPrompts prompts;
    for (const char* button : {"Да", "Нет"}) {
        TBoxAnswer answer(button);
        std::atomic<int> result{-1};
        std::thread worker([&] { result = prompts.Confirm("Продолжить?") ? 1 : 0; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return result != -1; }, 10000));
        worker.join();
        EXPECT_EQ(answer.Text(), "Продолжить?");
        EXPECT_EQ(result, QString(button) == "Да" ? 1 : 0);
    }
}

}  // namespace

namespace {

// An older day's tests are held while it stays chosen; today's are read on
// every choice, since tests of today keep arriving.
TEST_F(JournalPageTest, TodayIsReadAgainOnEveryChoiceAnOlderDayIsHeld) {
    const std::string today = QDate::currentDate().toString("dd.MM.yyyy").toStdString();
    Seed({today.c_str(), "08:10", "7001", "120", "60", "60", ""});
    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    Show();
    ASSERT_EQ(DateTexts().first().toStdString(), today);

    Seed({today.c_str(), "09:10", "7002", "120", "60", "60", ""});
    ClickDate(0);
    EXPECT_EQ(Trains(), QStringList({"7002", "7001"}));

    ClickDate(1);
    Seed({"01.03.2025", "09:10", "1002", "120", "60", "60", ""});
    ClickDate(1);
    EXPECT_EQ(Trains(), QStringList({"1001"}));
    ClickDate(0);
    ClickDate(1);  // another day in between: read afresh
    EXPECT_EQ(Trains(), QStringList({"1002", "1001"}));
}

}  // namespace

namespace {

TEST_F(JournalPageTest, ReloadShowsWhatTheJournalNowHoldsAndCopesWithAVanishedDate) {
    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    Seed({"02.03.2025", "07:00", "2001", "120", "60", "60", ""});
    Show();
    ClickDate(1);
    ASSERT_EQ(Trains(), QStringList({"1001"}));

    // An import brings a new day and a test of the held (older) day: the
    // held list alone would never show it.
    Seed({"01.03.2025", "10:00", "1002", "120", "60", "60", ""});
    Seed({"04.03.2025", "09:00", "4001", "120", "60", "60", ""});
    page_.ReloadJournal();
    EXPECT_EQ(DateTexts(), QStringList({"04.03.2025", "02.03.2025", "01.03.2025"}));

    // The chosen date is gone from the journal (its tests moved or deleted):
    // the page falls back to the first date it still has.
    ClickDate(2);
    ASSERT_EQ(Trains(), QStringList({"1002", "1001"}));
    db_->Main()->Execute("DELETE FROM [VU45] WHERE [TrainNumber] IN ('1001', '1002')");
    page_.ReloadJournal();
    EXPECT_EQ(DateTexts(), QStringList({"04.03.2025", "02.03.2025"}));
    EXPECT_EQ(Trains(), QStringList({"4001"}));
    ASSERT_NE(page_.SelectedRecord(), nullptr);
    EXPECT_EQ(page_.SelectedRecord()->FieldText("TrainNumber"), "4001");
}

}  // namespace

namespace {

TEST_F(JournalPageTest, TheLegendOpensInTwoStepsAndANewSizeClosesIt) {
    Seed({"01.03.2025", "08:10", "1001", "120", "60", "60", ""});
    Show();
    auto* open = page_.findChild<QToolButton*>("sbShowModesLegend");
    auto* close = page_.findChild<QToolButton*>("sbCloseModesLegend");
    auto* modes = page_.findChild<QWidget*>("pUnderModes");
    auto* marks = page_.findChild<QWidget*>("pUnderMarks");
    auto* chart = page_.findChild<QWidget*>("GraphControl1");
    auto* legend = page_.findChild<QWidget*>("sbUnderlegend");
    ASSERT_TRUE(open && close && modes && marks && chart && legend);
    auto chartEndsAtLegend = [&] {
        QApplication::processEvents();
        const int chartRight = chart->mapTo(&page_, QPoint(chart->width(), 0)).x();
        const int legendLeft = legend->mapTo(&page_, QPoint(0, 0)).x();
        return chartRight <= legendLeft;
    };
    const int closedWidth = chart->width();
    EXPECT_FALSE(modes->isVisible());
    EXPECT_TRUE(chartEndsAtLegend());

    open->click();
    EXPECT_TRUE(modes->isVisible());
    EXPECT_FALSE(marks->isVisible());
    open->click();
    EXPECT_TRUE(marks->isVisible());
    EXPECT_FALSE(open->isVisible());
    EXPECT_TRUE(chartEndsAtLegend());
    EXPECT_LT(chart->width(), closedWidth);

    close->click();
    EXPECT_TRUE(modes->isVisible());
    EXPECT_FALSE(marks->isVisible());
    open->click();
    page_.resize(1100, 600);
    QApplication::processEvents();
    EXPECT_FALSE(modes->isVisible());
    EXPECT_TRUE(open->isVisible());
}

}  // namespace
