// The service terminal offscreen over the demo station's stand, started
// through the system against standsim: the stand's hooks while it is open
// and after, set-points reaching the controller, the VEX threshold,
// transparent block commands through the simulator's radio server, the
// controller setup page and the stability figures of the chosen channel.
#include "servicewin/Terminal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "../../src/TerminalParts.h"
#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Ini.h"
#include "platform/MainThread.h"
#include "platform/Paths.h"
#include "sim/testing/StandSim.h"
#include "stand/Vokt.h"
#include "system/System.h"

namespace {

// One QApplication for the binary, made before the tests and gone before the
// process's statics: the dispatcher's wake-up queues drains on it.
class TQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // QApplication keeps references to argc and argv, so they have to outlive this call.
        static int argc = 1;
        static char name[] = "servicewin_terminal_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        platform::MainThread().SetMainThreadHere();
        // The queued connection posts the drain to the application's event loop instead of running
        // it inside the wake-up call. Work queued for the main thread is therefore done while a
        // test spins the loop, as qWaitFor does.
        platform::MainThread().SetWakeup([] {
            if (QCoreApplication* a = QCoreApplication::instance())
                QMetaObject::invokeMethod(a, [] { platform::MainThread().Drain(); }, Qt::QueuedConnection);
        });
    }
    void TearDown() override {
        // Cleared before the application is deleted, so that a later post does not reach for an
        // application on its way out.
        platform::MainThread().SetWakeup({});
        delete app_;
        app_ = nullptr;
    }

private:
    QApplication* app_ = nullptr;
};
// The initialiser runs before main, which registers the environment in time for the first test.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

// Runs `action`, closing the message box it shows; the box's text.
QString AnswerBox(const std::function<void()>& action) {
    QString text;
    QTimer timer;
    timer.setInterval(20);
    // A modal box holds action() in a nested event loop, where this timer still fires. Closing the
    // box from the timer lets action() return. If no box comes up, the text stays empty and the
    // caller's comparison fails.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            box->done(0);
        }
    });
    timer.start();
    action();
    return text;
}

// Answers the two number questions of the link test with `controller` and
// `channel`, then waits for the result box and returns its text.
QString RunLinkTest(servicewin::TfrmTerminal& w, const QString& controller, const QString& channel) {
    QStringList answers{controller, channel};
    QString result;
    QTimer timer;
    timer.setInterval(20);
    // Each tick deals with the dialog that is on top at that moment. Input dialogs take the
    // answers in order, controller first and channel second, and a message box supplies the
    // result.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* ask = qobject_cast<QInputDialog*>(modal); ask && !answers.isEmpty()) {
            ask->setTextValue(answers.takeFirst());
            ask->accept();
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            result = box->text();
            box->done(0);
        }
    });
    timer.start();
    w.btnLinkTest->click();
    // The result box may come after click() has returned, so the loop is spun for up to 8 seconds.
    // The fallback text makes a missing box readable in the failed comparison.
    if (!QTest::qWaitFor([&] { return !result.isEmpty(); }, 8000)) return "no result box";
    return result;
}

// Takes a decimal comma or a point, so "0,5" gives 0.5. Empty text gives NAN, for which any <
// comparison is false, so a wait on a target that is not reported yet goes on waiting instead of
// matching by chance.
double Number(std::string text) {
    for (char& c : text)
        if (c == ',') c = '.';
    return text.empty() ? NAN : std::stod(text);
}

// Gives each test its own folder, config copy, simulator and running system. Members are destroyed
// in reverse order of declaration, so the simulator goes before the folder it works in; keep dir_
// ahead of sim_.
class TerminalWindow : public ::testing::Test {
protected:
    TerminalWindow() {
        config_ = dir_.Path() + "/config.ini";
        std::filesystem::copy_file(std::string(std::getenv("OVIT_SOURCE_DIR")) + "/station/config.ini", config_);
        // The simulator's radio server takes a free port and tells it.
        platform::TIniFile(config_).WriteInteger("NetConnect", "IPVoktPort", 0);
        sim_ = std::make_unique<sim::testing::TStandSim>(dir_.Path());
        const std::string port = sim_->Control("radio port");
        // Drops the eight characters that precede the number in the answer. The order of steps
        // matters: port 0 is written before the simulator starts, and the real port replaces it
        // before InitSystem runs with this config.
        platform::TIniFile(config_).WriteString("NetConnect", "IPVoktPort", port.substr(8));
        // Has to be set before InitSystem, so that the stand's ports are looked for in the
        // simulator's folder.
        setenv("OVIT_COM_DIR", sim_->PortsDir().c_str(), 1);
        platform::SetProgramFolder(dir_.Path());
        // GoogleTest's ASSERT macros cannot be used in a constructor, so the result is kept and
        // each test asserts it first.
        started_ = ovsys::InitSystem(system_);
    }
    ~TerminalWindow() override {
        // The system is shut down while the simulator still exists, because sim_ is destroyed only
        // after this body. Windows opened by a test are locals of its body and are already gone,
        // so none is left holding the stand.
        ovsys::DoneSystem(system_);
        unsetenv("OVIT_COM_DIR");
    }

    std::unique_ptr<servicewin::TfrmTerminal> Open() {
        // The window works on the fixture's own settings and stand, so it must not outlive the
        // fixture.
        auto w = std::make_unique<servicewin::TfrmTerminal>(*system_.Settings, *system_.Stand,
                                                            system_.Diagnostics.get(), config_,
                                                            [](int, int) { return false; });
        w->show();
        return w;
    }
    static servicewin::TControllerTab* Tab(servicewin::TfrmTerminal& w, int i) {
        // The cast is unchecked: it relies on the pages being TControllerTab objects. An index out
        // of range gives a null pointer.
        return static_cast<servicewin::TControllerTab*>(w.controllerTabs->widget(i));
    }
    // The set-point the simulated controller at `address` holds, atm.
    double SimTarget(const char* address) { return Number(sim_->Stats(address)["target"]); }

    sim::testing::TTempDir dir_;
    std::string config_;
    std::unique_ptr<sim::testing::TStandSim> sim_;
    ovsys::TSystem system_;
    bool started_ = false;
};

TEST_F(TerminalWindow, HooksAreTheTerminalsWhileOpenAndTheDrivenChannelIsLeftAtTheBasePressure) {
    ASSERT_TRUE(started_);
    stand::TVOKT& stand = *system_.Stand;
    std::string mainSaw;
    // Stands for the main window's hook and is set before Open(). The terminal has to take it over
    // while open and give it back on closing; the two status texts in this test tell the states
    // apart.
    stand.SetOnStatusText([&](const std::string& t) { mainSaw = t; });
    stand::TChannel& channel = *stand.GetChannel(0, 0);
    const uint8_t activeBefore = channel.Active;
    ASSERT_EQ(activeBefore, 0);

    auto w = Open();
    EXPECT_FALSE(w->btnConnect->isEnabled());
    ASSERT_GE(w->controllerTabs->count(), 1);
    EXPECT_EQ(w->controllerTabs->tabText(0), "[0]Контроллер 0");
    stand.SetStatusText("Нет ответа радиосервера");
    EXPECT_EQ(w->blocksPage->edLastError->text(), "Нет ответа радиосервера");
    EXPECT_EQ(mainSaw, "");

    servicewin::TChannelPanel* panel = Tab(*w, 0)->panels[0];
    panel->btnPresets[5]->click();  // 5 steps of the unit, and the channel on
    EXPECT_TRUE(panel->cbWork->isChecked());
    EXPECT_EQ(channel.Active, 1);
    // Read back from the stand rather than written out. The simulator then has to hold the same
    // value within 0.01 atm, which shows that the set-point really went out through the port.
    const double five = channel.Regulator.Target;
    EXPECT_GT(five, 4.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(SimTarget("48") - five) < 0.01; }, 5000));
    // The channel's updates reach its panel.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->lvValues->item(6, 1)->text().isEmpty(); }, 5000));
    EXPECT_NE(Tab(*w, 0)->lblRequests->text(), "0");
    // For people to look at, beside the other window pictures.
    w->resize(1366, 740);
    w->grab().save("servicewin-terminal.png");

    panel->btnCal->click();  // an idle calibration frame must not pull the pipe to 0
    ASSERT_NE(panel->CalFrame(), nullptr);
    // The checks that follow do not wait, so close() itself has to put the status hook back, bring
    // the base pressure to the simulator and restore Active before it returns.
    w->close();
    stand.SetStatusText("Радиосервер не отвечает");
    EXPECT_EQ(mainSaw, "Радиосервер не отвечает");
    // A reply hook left behind could call into the window after it is destroyed.
    EXPECT_FALSE(stand.OnCommandReply);
    EXPECT_FALSE(stand.OnBlockIdentity);
    const double base = system_.Settings->BasePressure->PressAfterCloseTrain();
    EXPECT_NEAR(channel.Regulator.Target, base, 1e-9);
    // The base pressure reached the controller before the channel was let go.
    EXPECT_NEAR(SimTarget("48"), base, 0.01);
    EXPECT_EQ(channel.Active, activeBefore);
}

TEST_F(TerminalWindow, LinkTestCountsThePacketsOfTheTypedChannel) {
    ASSERT_TRUE(started_);
    auto w = Open();
    // The station has no channel 9 on this controller, so the answer is the input error and not a
    // packet count.
    EXPECT_EQ(RunLinkTest(*w, "0", "9"), "ВВедены некорректные данные");
    // No fault has been set on the simulator, so the loss has to be exactly zero.
    const QString text = RunLinkTest(*w, "0", "1");
    EXPECT_TRUE(text.startsWith("Отправленно посылок  ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Процент потерь пакетов 0,00 %")) << text.toStdString();
}

TEST_F(TerminalWindow, VexThresholdIsAnsweredInTheLog) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TControllerTab* tab = Tab(*w, 0);
    tab->edVex->setText("abc");
    tab->btnVex->click();
    // Checked without a wait: text that is not a number is refused inside the click, while the
    // good value below needs the controller's answer and is waited for.
    EXPECT_TRUE(w->memoLog->toPlainText().contains("Нет Данных"));
    tab->edVex->setText("0,5");
    tab->btnVex->click();
    // The typed 0,5 comes back in the log with three decimals, as 0,500.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->memoLog->toPlainText().contains("Изменён порог ИТВ0,500 :"); }, 5000))
        << w->memoLog->toPlainText().toStdString();
}

TEST_F(TerminalWindow, BlockThresholdSetAndReadThroughTheRadioServer) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TBlocksPage& page = *w->blocksPage;
    // A side button without a chosen pair says so.
    EXPECT_EQ(AnswerBox([&] { page.findChild<QPushButton*>("btnWavehead")->click(); }), "Не выбраны мобильные датчики");
    // The lists become known some time after the start, so reading them earlier could leave cbHead
    // empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return system_.Stand->BlockListsKnown(); }, 8000));
    page.btnReadLists->click();
    EXPECT_GT(page.cbHead->count(), 0);
    page.cbHead->setCurrentText("1");
    page.cbTail->setCurrentText("2");
    page.edTrack->setText("1");
    page.btnBind->click();
    ASSERT_EQ(page.lvPairs->rowCount(), 1);
    // Looked up in the stand and not on the page, which shows that the binding reached the model
    // and tells which channel took the pair.
    const stand::TChannelRef ref = system_.Stand->FindChannelByBlocks(1, 2);
    ASSERT_TRUE(ref.Found);
    stand::TChannel& channel = *system_.Stand->GetChannel(ref.Controller, ref.Channel);
    // The pair is in the table at once but becomes bound only later, so the threshold commands
    // wait for that state.
    ASSERT_TRUE(QTest::qWaitFor([&] { return channel.Blocks.BlockState == stand::bsBound; }, 8000));

    // The side buttons act on the row chosen in lvPairs; without one the page only shows the
    // message checked at the start of this test.
    page.lvPairs->setCurrentCell(0, 0);
    page.edThreshold[0]->setText("300");
    page.findChild<QPushButton*>("btnSetThresholdhead")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.memoAnswers->toPlainText().contains("<-:(1)-"); }, 8000));
    EXPECT_TRUE(page.memoAnswers->toPlainText().contains("Головной датчик :<-:(1)-PARAMS=25_00"))
        << page.memoAnswers->toPlainText().toStdString();
    // Emptied so that the 300 awaited below can only come from the block's answer, not from the
    // text typed earlier.
    page.edThreshold[0]->clear();
    page.findChild<QPushButton*>("btnReadThresholdhead")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.edThreshold[0]->text() == "300"; }, 8000))
        << page.memoAnswers->toPlainText().toStdString();
    EXPECT_TRUE(page.memoAnswers->toPlainText().contains("Порог = 300"));
    w->pages->setCurrentIndex(0);
    w->resize(1366, 740);
    w->grab().save("servicewin-terminal-blocks.png");
}

TEST_F(TerminalWindow, RampClimbsToMaxHoldsThereAndTabChangeStopsIt) {
    ASSERT_TRUE(started_);
    auto w = Open();
    w->seTask->setValue(1);
    w->seWait->setValue(1);
    servicewin::TChannelPanel* panel = Tab(*w, 0)->panels[0];
    // The demo station shows МПа: 0,1 … 0,2 МПа is 1 … 2 atm.
    panel->edMin->setText("0,2");
    panel->edMax->setText("0,1");
    // A minimum of 0,2 above a maximum of 0,1 has to be refused, and the start box, which the
    // click has just checked, has to be cleared again.
    EXPECT_EQ(AnswerBox([&] { panel->cbStart->click(); }), "Неверные значения Минимума и Максимума");
    EXPECT_FALSE(panel->cbStart->isChecked());
    panel->edMin->setText("0,1");
    panel->edMax->setText("0,2");
    panel->edUp->setText("0,05");
    panel->edDown->setText("0,05");
    panel->cbStart->click();
    EXPECT_TRUE(panel->cbStart->isChecked());
    EXPECT_TRUE(panel->cbWork->isChecked());
    // The waits follow the ramp in order: first the minimum of 1 atm, then the maximum of 2 atm,
    // then the way down.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(SimTarget("48") - 1.0) < 0.01; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::fabs(SimTarget("48") - 2.0) < 0.01; }, 8000));
    EXPECT_EQ(panel->edPress->text(), "0,20");
    // 1.99 is the lower edge of the tolerance used for the maximum, so a smaller target means that
    // the descent has begun.
    ASSERT_TRUE(QTest::qWaitFor([&] { return SimTarget("48") < 1.99; }, 8000));
    // Leaving the controller's tab has to stop the ramp at once, as the next check does not wait.
    w->controllerTabs->setCurrentIndex(1);
    EXPECT_FALSE(panel->cbStart->isChecked());
}

TEST_F(TerminalWindow, ExampleRunsAModeOnTheClickedChannel) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TChannelPanel* panel = Tab(*w, 0)->panels[0];
    panel->cbWork->click();
    // Emitted by hand in place of a mouse click. The example group then shows controller 0 as "0"
    // but channel 0 as "1": channels are typed counting from 1, while FindChannel counts from 0.
    emit panel->lvValues->cellClicked(0, 1);
    servicewin::TExampleGroup& example = *w->exampleGroup;
    EXPECT_EQ(example.edController->text(), "0");
    EXPECT_EQ(example.edChannel->text(), "1");
    example.cbMode->setCurrentText("Торможение");
    example.btnStart->click();
    // The mode changes within the click, whereas the label follows with a later update and is
    // waited for.
    EXPECT_EQ(system_.Diagnostics->FindChannel(0, 0)->Mode, app::modBraking);
    const QString braking = QString::fromStdString(app::ModeName(app::modBraking));
    ASSERT_TRUE(QTest::qWaitFor([&] { return example.lblMode->text() == braking; }, 5000));
    example.btnEnd->click();
    EXPECT_EQ(system_.Diagnostics->FindChannel(0, 0)->Algoritm.State, algo::asStopped);
}

TEST_F(TerminalWindow, CalibrationFrameCoversThePanel) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TChannelPanel* panel = Tab(*w, 0)->panels[1];
    panel->btnCal->click();
    ASSERT_NE(panel->CalFrame(), nullptr);
    // The name is made of the controller and channel indexes, both counted from 0, so panel 1 of
    // the first tab gives Cal0_1.
    EXPECT_EQ(panel->CalFrame()->objectName(), "Cal0_1");
    EXPECT_TRUE(panel->Calibrating());
    panel->CalFrame()->btnClose->click();  // nothing fitted: no question
    // The button belongs to the frame that it closes, so the frame is given time to go after the
    // click has been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->CalFrame() == nullptr; }, 2000));
}

TEST_F(TerminalWindow, SetupPageShowsWhereTheChannelSitsAndSwitchesItWithItsPanel) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TSetupPage& setup = *w->setupPage;
    EXPECT_EQ(w->pages->tabText(2), "Настройка контроллера");
    ASSERT_EQ(setup.lbControllers->count(), system_.Stand->ControllerCount());
    EXPECT_EQ(setup.lbControllers->item(1)->text(), "[1]Контроллер 1");
    // The demo station: a five-channel device at 48 on COM1, modules on COM2.
    struct Case {
        int controller, channel;
        const char *port, *address, *track;
    };
    // Indexes count from 0 and the shown numbers from 1. Controller 0, channel 1 sits on port 1 at
    // address 48 + 1 = 49 and is shown as channel 2. On controller 1 the address is the module's
    // own, and a channel without a track reads "не задан".
    const Case cases[] = {
        {0, 1, "№ порта: 1", "Адрес: 49", "2"},
        {0, 3, "№ порта: 1", "Адрес: 51", "не задан"},
        {1, 1, "№ порта: 2", "Адрес: 3", "5"},
    };
    for (const Case& c : cases) {
        // The controller's row goes first, because lbChannels lists the channels of the chosen
        // controller.
        setup.lbControllers->setCurrentRow(c.controller);
        setup.lbChannels->setCurrentRow(c.channel);
        const std::string at = std::to_string(c.controller) + ":" + std::to_string(c.channel);
        EXPECT_EQ(setup.lblPort->text(), c.port) << at;
        EXPECT_EQ(setup.lblAddress->text(), c.address) << at;
        EXPECT_EQ(setup.edChannel->text(), QString::number(c.channel + 1)) << at;
        EXPECT_EQ(setup.edTrack->text(), c.track) << at;
    }
    // The last case leaves controller 1, channel 1 chosen; this count and the switch clicked below
    // rely on that.
    EXPECT_EQ(setup.lbChannels->count(), 3);
    EXPECT_EQ(setup.lbChannels->item(2)->text(), "Канал 3");

    // Switched on here, the module at 3 is polled and its panel's box follows.
    stand::TChannel& channel = *system_.Stand->GetChannel(1, 1);
    ASSERT_EQ(channel.Active, 0);
    servicewin::TChannelPanel* panel = Tab(*w, 1)->panels[1];
    ASSERT_EQ(panel->Channel(), 1);
    // "2:3" means address 3 on COM port 2 only, so requests to the same address on another port
    // are not counted.
    const int before = std::stoi(sim_->Stats("2:3")["requests"]);
    setup.cbWork->click();
    EXPECT_EQ(channel.Active, 1);
    EXPECT_TRUE(panel->cbWork->isChecked());
    // Asks for at least three new requests, so that a single stray one is not taken for polling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::stoi(sim_->Stats("2:3")["requests"]) > before + 2; }, 5000));
    w->pages->setCurrentIndex(2);
    w->resize(1366, 740);
    w->grab().save("servicewin-terminal-setup.png");
    // Switched off on the panel, the page's box follows.
    panel->cbWork->click();
    EXPECT_EQ(channel.Active, 0);
    EXPECT_FALSE(setup.cbWork->isChecked());

    // No channel chosen: the switch is refused.
    setup.lbChannels->setCurrentRow(-1);
    // A click toggles the box by itself, so to refuse the switch the page has to clear it again.
    setup.cbWork->click();
    EXPECT_FALSE(setup.cbWork->isChecked());
    EXPECT_EQ(setup.edChannel->text(), "");
}

TEST_F(TerminalWindow, StabilityShowsTheFiguresOfTheChosenChannel) {
    ASSERT_TRUE(started_);
    auto w = Open();
    servicewin::TChannelPanel* panel = Tab(*w, 0)->panels[0];
    panel->btnPresets[5]->click();  // polled, heading for 5 steps of the unit
    emit panel->lvValues->cellClicked(0, 1);
    servicewin::TStabilityGroup& group = *w->exampleGroup->gbStability;
    const stand::TStabylity& press = system_.Stand->GetChannel(0, 0)->PressDevice.Stability;
    // The samples figure reads "taken/window", and the group captures the part before the slash.
    // The window length comes from the stand, so the pattern follows the configuration.
    const QRegularExpression samples(QString("^(\\d+)/%1$").arg(press.WindowStabylity));
    // Samples gather about one a second; a few make a slope and a spread.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRegularExpressionMatch m = samples.match(group.Figure(1, 0)->text());
        return m.hasMatch() && m.captured(1).toInt() >= 3;
    }, 8000)) << group.Figure(1, 0)->text().toStdString();
    for (int row : {2, 3, 5}) {
        bool number = false;
        group.Figure(row, 0)->text().replace(',', '.').toDouble(&number);
        EXPECT_TRUE(number) << row << " " << group.Figure(row, 0)->text().toStdString();
    }
    EXPECT_FALSE(group.Figure(4, 1)->text().isEmpty());  // the flow's column too
    w->resize(1366, 740);
    w->grab().save("servicewin-terminal-stability.png");

    // Another channel typed: its own (empty) window at once.
    w->exampleGroup->edChannel->setText("4");
    EXPECT_EQ(group.Figure(1, 0)->text(), QString("0/%1").arg(press.WindowStabylity));
    EXPECT_EQ(group.Figure(0, 0)->text(), "нет");
    // The figures have to go blank instead of keeping those of the channel shown before.
    w->exampleGroup->edChannel->setText("9");  // no such channel
    EXPECT_EQ(group.Figure(1, 0)->text(), "");
}

}  // namespace
