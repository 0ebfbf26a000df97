// The certificate form when the stand lets the operator down in the middle
// of a test: the form says what happened, the train and everything typed
// stay, and ending the train brings the pipe back to its charge pressure.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "BoxAnswer.h"
#include "DeskStation.h"
#include "desk/MainWindow.h"

namespace {

using desk::test::ChannelMode;
using desk::test::TBoxAnswer;

QWidget* VisibleForm(desk::TfrmMain& frm) {
    for (QWidget* w : frm.findChildren<QWidget*>("frmVU45"))
        if (w->isVisible())
            return w;
    return nullptr;
}

// Track 4's controller on the simulated stand.
const char* const Track4 = "2:2";

TEST(CertificateTroubleTest, ASilentControllerDuringDensityIsToldAndNothingTypedIsLost) {
    desk::test::TDeskStation station;
    auto frm = std::make_unique<desk::TfrmMain>();
    ASSERT_TRUE(frm->InitOk());
    frm->show();
    desk::test::PresentOnTrack4(*frm);
    frm->findChild<QPushButton*>("sbBegin")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return ChannelMode(1, 0) == 1; }, 5000));
    QWidget* form = VisibleForm(*frm);
    ASSERT_NE(form, nullptr);
    auto* axles = form->findChild<QLineEdit*>("EditAllOs");
    auto* memo = form->findChild<QPlainTextEdit*>("Memo");
    ASSERT_TRUE(axles && memo);
    axles->setText("200");

    frm->findChild<QPushButton*>("sbLoad")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return ChannelMode(1, 0) == 3; }, 5000));
    frm->findChild<QPushButton*>("sbFurLough")->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return ChannelMode(1, 0) == 4; }, 5000));
    auto* density = frm->findChild<QPushButton*>("sbDensity");
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->isEnabled(); }, 5000));
    {
        // (leaks still settling after the charge: density with the mark)
        TBoxAnswer yes("Да");
        density->click();
        ASSERT_TRUE(QTest::qWaitFor([] { return ChannelMode(1, 0) == 6; }, 10000))
            << memo->toPlainText().toStdString();
    }

    station.Sim().Control(std::string("fault ") + Track4 + " silence");
    EXPECT_TRUE(QTest::qWaitFor([&] { return memo->toPlainText().contains("Ошибка канала ВОКТ - "); }, 30000))
        << memo->toPlainText().toStdString();
    station.Sim().Control(std::string("clear ") + Track4);

    EXPECT_GE(ChannelMode(1, 0), 0);
    EXPECT_EQ(axles->text(), "200");
    {
        TBoxAnswer no("Нет");
        frm->findChild<QPushButton*>("sbEnd")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return no.Answered(); }, 5000));
    }
    EXPECT_EQ(ChannelMode(1, 0), -1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return station.Sim().Control(std::string("stats ") + Track4).find("target=5.0000") != std::string::npos; },
        10000))
        << station.Sim().Control(std::string("stats ") + Track4);
}

}  // namespace
