// The certificate form with the portable blocks, on the simulated demo
// station and its radio server: the blocks are chosen in the block dialog,
// bound at the server, and the tail block's pressure reaches the form, the
// chart and the record.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "BoxAnswer.h"
#include "accesswin/Comments.h"
#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "desk/MainWindow.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "sim/testing/StandSim.h"
#include "system/System.h"
#include "testutil/TempDir.h"
#include "stand/Vokt.h"
#include "ui/SelectMi.h"
#include "../src/VU45Form.h"

namespace {

using desk::test::TBoxAnswer;

// config.ini is Windows-1251; the port line is plain ASCII.
void SetRadioPort(const std::string& dir, const std::string& from, const std::string& to) {
    const std::string path = dir + "/config.ini";
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const size_t at = text.find("IPVoktPort=" + from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, from.size() + 11, "IPVoktPort=" + to);
    std::ofstream(path, std::ios::binary) << text;
}

// Chooses the first free head and tail in the block dialog when it opens
// (or cancels it), from the event loop the dialog runs.
class TBlockAnswer {
public:
    explicit TBlockAnswer(bool apply) : apply_(apply) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    bool Answered() const { return answered_; }

private:
    void Look() {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<ui::TfrmSelectMi*>(w);
            if (!dialog || !dialog->isVisible())
                continue;
            answered_ = true;
            timer_.stop();
            if (!apply_) {
                dialog->btnClose->click();
                return;
            }
            dialog->cbMiHead->setCurrentIndex(0);
            dialog->cbMiEnd->setCurrentIndex(0);
            dialog->btnApply->click();
            return;
        }
    }
    bool apply_;
    bool answered_ = false;
    QTimer timer_;
};

class CertificateFormTest : public ::testing::Test {
protected:
    CertificateFormTest() {
        const std::string source = std::getenv("OVIT_SOURCE_DIR");
        std::filesystem::copy(source + "/station", dir_.Path(), std::filesystem::copy_options::recursive);
        // Any free port for this test's radio server, then the one it took.
        SetRadioPort(dir_.Path(), "22101", "0");
        sim_ = std::make_unique<sim::testing::TStandSim>(dir_.Path());
        const std::string answer = sim_->Control("radio port");
        const size_t at = answer.find("port=");
        port_ = at == std::string::npos ? std::string() : answer.substr(at + 5);
        SetRadioPort(dir_.Path(), "0", port_);
        platform::SetProgramFolder(dir_.Path());
        setenv("OVIT_COM_DIR", sim_->PortsDir().c_str(), 1);
        app::TVoktSettings settings;
        settings.Load(platform::JoinPath(dir_.Path(), "config.ini"));
        journal::TScriptedPrompts prompts(true);
        journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
        db.OpenJournal();
    }
    ~CertificateFormTest() override { unsetenv("OVIT_COM_DIR"); }

    // Presents a train on track 4 and begins it, with the radio switch on
    // when asked.
    void Begin(desk::TfrmMain& frm, bool radio) {
        auto* directions = frm.findChild<QTabWidget*>("pcDirections");
        ASSERT_NE(directions, nullptr);
        directions->setCurrentIndex(2);
        auto* channels = directions->currentWidget()->findChild<QTabWidget*>("pcChannels");
        ASSERT_NE(channels, nullptr);
        {
            TBoxAnswer yes("Да");
            channels->setCurrentIndex(1);
            ASSERT_TRUE(QTest::qWaitFor([&] { return yes.Answered(); }, 10000));
        }
        if (radio) {
            // The radio thread learns the block lists from the server first.
            ASSERT_TRUE(QTest::qWaitFor([] { return ovsys::System().Stand->BlockListsKnown(); }, 10000));
            auto* button = frm.findChild<QPushButton*>("cbRadio");
            ASSERT_TRUE(button && button->isVisible());
            button->click();
            ASSERT_TRUE(button->isChecked());
        }
        auto* begin = frm.findChild<QPushButton*>("sbBegin");
        ASSERT_TRUE(QTest::qWaitFor([&] { return begin->isEnabled(); }, 5000));
        begin->click();
    }

    // The main window started, shown, with a train begun on track 4.
    std::unique_ptr<desk::TfrmMain> Started(bool radio) {
        auto frm = std::make_unique<desk::TfrmMain>();
        EXPECT_TRUE(frm->InitOk());
        frm->show();
        Begin(*frm, radio);
        return frm;
    }

    // Ends the train, answering "Нет" to the save question.
    void EndWithoutSaving(desk::TfrmMain& frm) {
        TBoxAnswer no("Нет");
        frm.findChild<QPushButton*>("sbEnd")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return no.Answered(); }, 5000));
    }

    // Presents the next train on track 4 once the last one ended (the
    // ended train's direction may have gone to the journal page).
    void PresentAgain(desk::TfrmMain& frm) {
        auto* directions = frm.findChild<QTabWidget*>("pcDirections");
        directions->setCurrentIndex(2);
        auto* channels = directions->currentWidget()->findChild<QTabWidget*>("pcChannels");
        ASSERT_NE(channels, nullptr);
        channels->setCurrentIndex(0);
        TBoxAnswer yes("Да");
        channels->setCurrentIndex(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return yes.Answered(); }, 10000));
    }

    QWidget* Form(desk::TfrmMain& frm) {
        for (QWidget* w : frm.findChildren<QWidget*>("frmVU45"))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    testutil::TempDir dir_;
    std::unique_ptr<sim::testing::TStandSim> sim_;
    std::string port_;
};

TEST_F(CertificateFormTest, ChosenBlocksAreBoundAndTheTailReachesTheForm) {
    ASSERT_FALSE(port_.empty());
    TBlockAnswer blocks(true);
    auto frm = Started(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("radio stats").find("bound=1") != std::string::npos; }, 15000))
        << sim_->Control("radio stats");
    QWidget* form = Form(*frm);
    ASSERT_NE(form, nullptr);
    auto* tail = form->findChild<QLabel*>("stEndPressure");
    ASSERT_NE(tail, nullptr);

    frm->findChild<QPushButton*>("sbLoad")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tail->text().isEmpty(); }, 20000));
    EXPECT_GT(tail->text().replace(',', '.').toDouble(), 0.0);
    auto* signal = form->findChild<QWidget*>("indTail");
    ASSERT_NE(signal, nullptr);
    // The tail block's battery: its glyph, and its level beside it when the
    // button has room (it has at 1366 x 768).
    auto* battery = form->findChild<QToolButton*>("btnBatEnd");
    ASSERT_NE(battery, nullptr);
    frm->resize(1366, 740);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !battery->icon().isNull(); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return battery->toolButtonStyle() == Qt::ToolButtonTextBesideIcon; }, 5000))
        << battery->width();
    EXPECT_TRUE(battery->text().endsWith("%")) << battery->text().toStdString();

    // Ending the train lets the blocks go at the server.
    {
        TBoxAnswer no("Нет");
        frm->findChild<QPushButton*>("sbEnd")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return no.Answered(); }, 5000));
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("radio stats").find("bound=0") != std::string::npos; }, 15000))
        << sim_->Control("radio stats");
    // Without blocks the button says so, with no glyph left from the train.
    EXPECT_EQ(battery->text(), "N/A");
    EXPECT_TRUE(battery->icon().isNull());
}

// The radio client's news of its connection stays as the block's text while
// the link is well: the memo must not report it as a block error, while a
// real fault that keeps coming back is reported.
TEST_F(CertificateFormTest, ConnectionNewsIsNoBlockErrorButALinkFaultIs) {
    ASSERT_FALSE(port_.empty());
    TBlockAnswer blocks(true);
    auto frm = Started(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    frm->findChild<QPushButton*>("sbLoad")->click();
    stand::TMi& tail = ovsys::System().Stand->GetChannel(1, 0)->Blocks.Tail;
    auto* form = qobject_cast<desk::TfrmVU45*>(Form(*frm));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->RadioMode());
    auto* memo = form->findChild<QPlainTextEdit*>("Memo");

    // What the client says when it connected while serving this block.
    tail.SetNote("КЛИЕНТ Запущен - True");
    for (int i = 0; i < 25; ++i)
        form->RadioUpdate(1, false);
    EXPECT_FALSE(memo->toPlainText().contains("КЛИЕНТ")) << memo->toPlainText().toStdString();

    tail.SetNote("Нет ответа от Радиосервера");
    for (int i = 0; i < 11; ++i)
        form->RadioUpdate(1, false);
    EXPECT_TRUE(memo->toPlainText().contains("датчик - Нет ответа от Радиосервера"))
        << memo->toPlainText().toStdString();

    EndWithoutSaving(*frm);
}

TEST_F(CertificateFormTest, CancelledBlockDialogLeavesTheTrainWithoutBlocks) {
    ASSERT_FALSE(port_.empty());
    TBlockAnswer blocks(false);
    auto frm = Started(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    QWidget* form = Form(*frm);
    ASSERT_NE(form, nullptr);
    auto* memo = form->findChild<QPlainTextEdit*>("Memo");
    ASSERT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("Не заданы адеса мобильных датчиков."); },
                                5000))
        << memo->toPlainText().toStdString();
    EXPECT_FALSE(frm->findChild<QPushButton*>("cbRadio")->isChecked());
    TBoxAnswer no("Нет");
    frm->findChild<QPushButton*>("sbEnd")->click();
}

// The operator's second train on the track: the switch is turned on as a
// screen reader turns it (its toggle action, no click), keeps its state and
// caption while the readings refresh the window, and binds the blocks.
TEST_F(CertificateFormTest, SecondTrainsRadioSwitchTogglesAndHoldsThroughTheReadings) {
    ASSERT_FALSE(port_.empty());
    auto frm = Started(false);
    EndWithoutSaving(*frm);
    PresentAgain(*frm);
    ASSERT_TRUE(QTest::qWaitFor([] { return ovsys::System().Stand->BlockListsKnown(); }, 10000));

    auto* button = frm->findChild<QPushButton*>("cbRadio");
    QAccessibleInterface* access = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(access && access->actionInterface());
    access->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(access->text(QAccessible::Name), "Радиосервер ВКЛ");
    const int before = std::stoi(sim_->Stats("2:2").at("cmd25"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::stoi(sim_->Stats("2:2").at("cmd25")) > before + 10; }, 15000));
    QApplication::processEvents();
    EXPECT_TRUE(button->isChecked());
    EXPECT_EQ(button->text(), "Радиосервер ВКЛ");

    TBlockAnswer blocks(true);
    frm->findChild<QPushButton*>("sbBegin")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("radio stats").find("bound=1") != std::string::npos; }, 15000))
        << sim_->Control("radio stats");
    TBoxAnswer no("Нет");
    frm->findChild<QPushButton*>("sbEnd")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return no.Answered(); }, 5000));
}

// A search the form refuses (no brake-wave speed measured yet with the
// blocks) leaves the operator the channel's own buttons, not only release
// and end.
TEST_F(CertificateFormTest, ARefusedSensitiveBrakeSearchLeavesTheChannelsButtons) {
    ASSERT_FALSE(port_.empty());
    TBlockAnswer blocks(true);
    auto frm = Started(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    ASSERT_TRUE(frm->findChild<QPushButton*>("cbRadio")->isChecked());
    const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
    frm->findChild<QPushButton*>("sbLoad")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 3; }, 5000));
    auto* release = frm->findChild<QPushButton*>("sbFurLough");
    release->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 4; }, 5000));
    auto* search = frm->findChild<QPushButton*>("Button1");
    auto* braking = frm->findChild<QPushButton*>("sbBraking");
    ASSERT_TRUE(search->isEnabled());
    ASSERT_TRUE(braking->isEnabled());

    search->click();
    auto* memo = Form(*frm)->findChild<QPlainTextEdit*>("Memo");
    EXPECT_TRUE(memo->toPlainText().contains("Не определена скорость тормозной волны."))
        << memo->toPlainText().toStdString();
    EXPECT_EQ(d->Mode, 4);
    EXPECT_TRUE(braking->isEnabled());
    EXPECT_TRUE(search->isEnabled());
    EXPECT_TRUE(frm->findChild<QPushButton*>("sbIntegrality")->isEnabled());
    EXPECT_FALSE(frm->findChild<QLabel*>("pnlIndikate")->text().contains("Диагностика"));
    EXPECT_FALSE(Form(*frm)->parentWidget()->findChild<QLabel*>("lblMode")->text().contains("Диагностика"));

    EndWithoutSaving(*frm);
}

// A closed end cock found by the diagnostics stays in sight (its panel in
// the strip) for the rest of the train, and the next train starts clear.
TEST_F(CertificateFormTest, AClosedEndCockStaysInSightUntilTheNextTrain) {
    auto frm = Started(false);
    algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 1; }, 5000));
    auto* form = qobject_cast<desk::TfrmVU45*>(Form(*frm));
    ASSERT_NE(form, nullptr);
    auto* cock = form->findChild<QLabel*>("pnEndCock");
    auto* cock2 = form->findChild<QLabel*>("pnEndCock2");
    ASSERT_TRUE(cock && cock2);
    EXPECT_FALSE(cock->isVisible());
    EXPECT_FALSE(cock2->isVisible());

    d->Flags.RaiseFlag(algo::vcEndCockClosed, "");
    form->ChannelUpdate(5.0, 6.0, 100);
    EXPECT_TRUE(cock->isVisible());
    EXPECT_FALSE(cock2->isVisible());
    EXPECT_TRUE(form->findChild<QPlainTextEdit*>("Memo")->toPlainText().contains("Перекрытие концевого крана"));
    for (int i = 0; i < 3; ++i)
        form->ChannelUpdate(5.0, 6.0, 100);
    EXPECT_TRUE(cock->isVisible());

    EndWithoutSaving(*frm);
    PresentAgain(*frm);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form(*frm) == form; }, 5000));
    EXPECT_FALSE(cock->isVisible());
    // A presented train with nothing typed ends without a question.
    frm->findChild<QPushButton*>("sbEnd")->click();
}

TEST_F(CertificateFormTest, WagonButtonsShowTheirOwnMeetingWagonAndComboChoicesAreRemembered) {
    TBlockAnswer none(false);  // the radio switch stays off: no dialog comes
    auto frm = Started(false);
    ASSERT_TRUE(QTest::qWaitFor([] {
        const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
        return d && d->Mode == 1;
    }, 5000));
    QWidget* form = Form(*frm);
    ASSERT_NE(form, nullptr);
    auto* first = form->findChild<QLineEdit*>("EditMiddleWagon1");
    auto* third = form->findChild<QLineEdit*>("EditMiddleWagon3");
    ASSERT_TRUE(first && third);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(third->isVisible());
    form->findChild<QToolButton*>("btnMiddleWagon3")->click();
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(third->isVisible());
    third->setText("12345678");

    // The axle count gives the diagnostics the train's wagons, from which
    // the brake-wave speeds and a sensitive brake's wagon are reckoned.
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    ASSERT_NE(axles, nullptr);
    for (const auto& [typed, wagons] : std::vector<std::pair<QString, int>>{{"240", 60}, {"243", 60}, {"", 0}}) {
        axles->setText(typed);
        EXPECT_EQ(ovsys::System().Diagnostics->FindChannel(1, 0)->Way.Wagons, wagons) << typed.toStdString();
    }

    // Repair comments are typed in their own dialog and stay with the train.
    auto* comments = form->findChild<QPushButton*>("btnComments");
    ASSERT_TRUE(comments && comments->isEnabled());
    QString seen;
    auto answer = [&seen](const QString& text) {
        QTimer::singleShot(50, [&seen, text] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<accesswin::TfrmComments*>(w); dialog && dialog->isVisible()) {
                    seen = dialog->windowTitle() + "|" + dialog->sgComments->item(0, 1)->text();
                    if (!text.isEmpty())
                        dialog->sgComments->item(0, 1)->setText(text);
                    dialog->accept();
                }
        });
    };
    answer("Замена колодок");
    comments->click();
    EXPECT_EQ(seen, "Комментарии к ремонту|");
    answer(QString());
    comments->click();
    EXPECT_EQ(seen, "Комментарии к ремонту|Замена колодок");

    // A charging pressure chosen during the test is kept for this channel.
    auto* pressure = form->findChild<QComboBox*>("ComboPressure");
    ASSERT_GT(pressure->count(), 1);
    pressure->setCurrentIndex(1);
    EXPECT_EQ(ovsys::System().Settings->AutoSettings->LoadPressure(2, 1), 1);
    // ...and is the target of the next charge ("0,16" MPa).
    frm->findChild<QPushButton*>("sbLoad")->click();
    const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 3; }, 5000));
    EXPECT_NEAR(d->Target(3), 1.6, 1e-9);
    EXPECT_NEAR(d->Target(2), 1.6 + ovsys::System().Settings->BasePressure->PressUnderLoad(), 1e-9);
    TBoxAnswer no("Нет");
    frm->findChild<QPushButton*>("sbEnd")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return no.Answered(); }, 5000));
    EXPECT_FALSE(none.Answered());
}

// The radio server goes away in the middle of a test with blocks: the form
// says the blocks are not heard, the train goes on with what was typed, and
// ending it lets the blocks go once the server is back.
TEST_F(CertificateFormTest, RadioServerGoneMidTestIsToldAndTheTrainGoesOn) {
    ASSERT_FALSE(port_.empty());
    TBlockAnswer blocks(true);
    auto frm = Started(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return blocks.Answered(); }, 5000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("radio stats").find("bound=1") != std::string::npos; }, 15000));
    QWidget* form = Form(*frm);
    ASSERT_NE(form, nullptr);
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    auto* memo = form->findChild<QPlainTextEdit*>("Memo");
    auto* tail = form->findChild<QLabel*>("stEndPressure");
    ASSERT_TRUE(axles && memo && tail);
    axles->setText("240");
    frm->findChild<QPushButton*>("sbLoad")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tail->text().isEmpty(); }, 20000));

    sim_->Control("radio stop");
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("нет связи с устройством."); }, 60000))
        << memo->toPlainText().toStdString();
    const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Mode, 3);
    EXPECT_EQ(axles->text(), "240");

    sim_->Control("radio start");
    EndWithoutSaving(*frm);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("radio stats").find("bound=0") != std::string::npos; }, 30000))
        << sim_->Control("radio stats");
}

// Track 4's controller goes silent during the density check: the form says
// so, the train keeps its mode and what was typed, and ending it brings the
// pipe back to the charge pressure.
TEST_F(CertificateFormTest, ASilentControllerDuringDensityIsToldAndNothingTypedIsLost) {
    auto frm = Started(false);
    const algo::TChannelDiagnostic* d = ovsys::System().Diagnostics->FindChannel(1, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 1; }, 5000));
    QWidget* form = Form(*frm);
    ASSERT_NE(form, nullptr);
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    auto* memo = form->findChild<QPlainTextEdit*>("Memo");
    ASSERT_TRUE(axles && memo);
    axles->setText("200");
    frm->findChild<QPushButton*>("sbLoad")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 3; }, 5000));
    frm->findChild<QPushButton*>("sbFurLough")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 4; }, 5000));
    auto* density = frm->findChild<QPushButton*>("sbDensity");
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->isEnabled(); }, 5000));
    {
        // (leaks still settling after the charge: density with the mark)
        TBoxAnswer yes("Да");
        density->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d->Mode == 6; }, 10000)) << memo->toPlainText().toStdString();
    }

    const std::string track4 = "2:2";
    sim_->Control("fault " + track4 + " silence");
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("Ошибка канала ВОКТ - "); }, 30000))
        << memo->toPlainText().toStdString();
    sim_->Control("clear " + track4);
    // Still the train's density check, or the release it ends in.
    EXPECT_TRUE(d->Mode == 6 || d->Mode == 4) << int(d->Mode);
    EXPECT_EQ(axles->text(), "200");

    EndWithoutSaving(*frm);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sim_->Control("stats " + track4).find("target=5.0000") != std::string::npos; }, 10000))
        << sim_->Control("stats " + track4);
}

}  // namespace
