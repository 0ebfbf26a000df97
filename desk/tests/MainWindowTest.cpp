// The main window on the simulated demo station, offscreen: presenting a
// train on a track, and closing with a busy channel (the question names
// unsaved results; "Нет" keeps everything, "Да" ends the channel).
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "BoxAnswer.h"
#include "DeskStation.h"
#include "desk/MainWindow.h"
#include "desk/QtBridge.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "sim/testing/StandSim.h"
#include "system/System.h"
#include "testutil/TempDir.h"

namespace {

using desk::test::TBoxAnswer;

// Googletest runs SetUp once before the first test and TearDown after the last, so the tests share
// a single QApplication, which Qt needs before a widget can be built.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps referring to argc and argv for its whole life, so they are static and
        // outlive SetUp. The array ends in a null pointer, as a real argv does.
        static int argc = 1;
        static char name[] = "desk_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        desk::AttachMainThread();
    }
    void TearDown() override { delete app_; }

private:
    QApplication* app_ = nullptr;
};
// Registration happens while statics are initialised, ahead of the test run. Googletest takes
// ownership of the environment and deletes it, so nothing here may do so.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class MainWindowTest : public ::testing::Test {
protected:
    static void PresentOnTrack4(desk::TfrmMain& frm) { desk::test::PresentOnTrack4(frm); }
    static int Mode(int controller, int channel) { return desk::test::ChannelMode(controller, channel); }

    desk::test::TDeskStation station_;
    // The station's folder and its stand, by the names the tests use.
    const desk::test::TDeskStation& dir_ = station_;
    // Members are built in declaration order, so this must stay below station_, whose simulator it
    // points to.
    sim::testing::TStandSim* const sim_ = &station_.Sim();
};

// Follows one channel through its modes: 0 once the train is presented, still 0 after a refused
// close, and -1 after an accepted one.
TEST_F(MainWindowTest, ClosingAsksOnceAboutUnsavedResultsAndEndsTheChannelOnYes) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    PresentOnTrack4(*frm);
    auto* begin = frm->findChild<QPushButton*>("sbBegin");
    ASSERT_TRUE(begin && begin->isEnabled());

    {
        // The answer is set up before close(), because the question is asked and answered inside
        // that call. The inner scope ends this answer before the "Да" one is created.
        TBoxAnswer no("Нет");
        frm->close();
        ASSERT_TRUE(no.Answered());
        EXPECT_EQ(no.Text(), "Результаты опробования не сохранены. Завершить работу с системой?");
    }
    EXPECT_TRUE(frm->isVisible());
    EXPECT_EQ(Mode(1, 0), 0);

    TBoxAnswer yes("Да");
    frm->close();
    ASSERT_TRUE(yes.Answered());
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(Mode(1, 0), -1);
    // The channel waits for its base pressure to leave before it is let go.
    EXPECT_DOUBLE_EQ(ovsys::System().Stand->GetChannel(1, 0)->Regulator.Target.load(),
                     ovsys::System().Settings->BasePressure->PressAfterCloseTrain());
    // The window is destroyed before the stand is asked, so the figures include what its teardown
    // sent. The fixture owns the simulator, which therefore outlives the window. The target is
    // compared as text, with four decimals.
    frm.reset();
    const auto stats = sim_->Stats("2:2");
    EXPECT_EQ(stats.at("target"), "5.0000");
}

TEST_F(MainWindowTest, ClosingWithNoTrainAsksNothing) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    // An answer is kept ready although no question is expected: if one came, Answered() would turn
    // true and the last check would fail. The short wait lets the event loop deliver a late
    // question before that check.
    TBoxAnswer any("Да");
    EXPECT_TRUE(frm->close());
    QTest::qWait(50);
    EXPECT_FALSE(any.Answered());
}

}  // namespace

namespace {

// A file that cannot be opened gives an empty string, so a missing log fails the text searches
// below instead of throwing.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Closed boxes can still be among the top-level widgets, so only visible ones count. The title
// keeps other message boxes out of the number.
int VisibleErrorBoxes() {
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->windowTitle() == "Ошибка")
            ++n;
    return n;
}

TEST_F(MainWindowTest, StandErrorsShowOneBoxAMinuteAndAreAllLogged) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    stand::TVOKT& stand = *ovsys::System().Stand;
    ASSERT_TRUE(stand.OnStatusText);
    // The two calls come right after each other with different texts, so the single box shows that
    // the limit covers errors in general and not just repeats of one text.
    stand.OnStatusText("Нет связи с радиосервером");
    stand.OnStatusText("Радиосервер не отвечает");
    EXPECT_EQ(VisibleErrorBoxes(), 1);
    // The box does not wait for the operator: the window goes on.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    const std::string log = ReadFile(platform::JoinPath(dir_.Path(), "LOG/System.txt"));
    EXPECT_NE(log.find("Нет связи с радиосервером"), std::string::npos);
    EXPECT_NE(log.find("Радиосервер не отвечает"), std::string::npos);
}

}  // namespace

#include <QDialog>
#include <QLineEdit>

#include "../src/VU45Form.h"

namespace {

using desk::test::TPreviewCloser;

TEST_F(MainWindowTest, ARefusedSaveIsReportedAndTheTrainStaysUntilItIsSaved) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    PresentOnTrack4(*frm);
    auto* begin = frm->findChild<QPushButton*>("sbBegin");
    auto* end = frm->findChild<QPushButton*>("sbEnd");
    ASSERT_TRUE(begin && end);
    begin->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Mode(1, 0) == 1; }, 5000));

    // The window can hold several certificate forms; the visible one belongs to the track just
    // presented.
    desk::TfrmVU45* form = nullptr;
    for (desk::TfrmVU45* f : frm->findChildren<desk::TfrmVU45*>())
        if (f->isVisible())
            form = f;
    ASSERT_NE(form, nullptr);
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    axles->setText("200");

    // No journal to take the certificate: the operator is told and the
    // train, with everything typed, stays on the channel.
    form->Journal = [] { return static_cast<journal::TVoktDataBase*>(nullptr); };
    {
        // Both answers must exist before the click, since one click leads through two boxes: the
        // save question, answered "Да", then the failure notice, closed with "OK".
        TBoxAnswer yes("Да");
        TBoxAnswer ok("OK");
        end->click();
        ASSERT_TRUE(yes.Answered());
        EXPECT_EQ(yes.Text(), "Сохранить данные в журнале работы?");
        ASSERT_TRUE(ok.Answered());
        EXPECT_TRUE(ok.Text().startsWith("Не удалось сохранить справку ВУ-45"));
    }
    EXPECT_EQ(Mode(1, 0), 1);
    EXPECT_EQ(axles->text(), "200");
    EXPECT_FALSE(form->Saved);

    // Ending again asks again and, with the journal back, stores it.
    app::TVoktSettings settings;
    // The test loads the station's own config.ini, so it opens the journal named there and counts
    // records independently of the window.
    settings.Load(platform::JoinPath(dir_.Path(), "config.ini"));
    journal::TScriptedPrompts prompts(true);
    journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
    db.OpenJournal();
    // Counting first makes the final check relative: exactly one record is added, whatever the
    // journal already held.
    const int64_t before = db.CountRecords();
    form->Journal = [&db] { return &db; };
    TBoxAnswer yes("Да");
    // A successful save opens a preview during the click, so its closer has to be in place
    // beforehand. Closed() then also proves that the preview appeared.
    TPreviewCloser preview;
    end->click();
    ASSERT_TRUE(yes.Answered());
    EXPECT_TRUE(preview.Closed());
    EXPECT_EQ(Mode(1, 0), -1);
    EXPECT_TRUE(form->Saved);
    EXPECT_EQ(db.CountRecords(), before + 1);
}

}  // namespace

#include <QComboBox>
#include <QMenu>

namespace {

TEST_F(MainWindowTest, TheSmallestBrakeStepMarksBlowingDoneInTheHelpMenu) {
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    PresentOnTrack4(*frm);
    QComboBox* step = nullptr;
    for (desk::TfrmVU45* f : frm->findChildren<desk::TfrmVU45*>())
        if (f->isVisible())
            step = f->findChild<QComboBox*>("ComboStepOfBreak");
    ASSERT_NE(step, nullptr);
    auto* help = frm->findChild<QMenu*>("miHelp");
    ASSERT_NE(help, nullptr);
    // findText gives -1 when the entry is absent, hence the check for 0 or more. A second entry is
    // needed too, to have something to switch to.
    const int smallest = step->findText("0,05");
    ASSERT_GE(smallest, 0);
    ASSERT_GT(step->count(), 1);
    step->setCurrentIndex(smallest);
    EXPECT_TRUE(frm->BlowDone);
    // The full stop at the end of the title is the whole visible mark; it goes away again with
    // BlowDone.
    EXPECT_EQ(help->title(), "Справка.");
    // Picks an index that differs from the smallest step: 1 if that step is at 0, otherwise 0.
    step->setCurrentIndex(smallest == 0 ? 1 : 0);
    EXPECT_FALSE(frm->BlowDone);
    EXPECT_EQ(help->title(), "Справка");
}

}  // namespace
