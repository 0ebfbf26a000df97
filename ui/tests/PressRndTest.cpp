/*
 * Tests the dialog that averages the samples of one channel for a set time and then offers the
 * result for copying. Samples are pushed in through AddSample, while the dialog's timer compares
 * the clock with the start time. Since the clock is manual and the timer real, each Clock.Advance
 * is followed by a wait that lets the timer run and notice the new time.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "platform/Clock.h"
#include "ui/PressRnd.h"

using namespace ui;

namespace {

// Simulated time: the dialog's timer fires for real, the clock moves only
// when the test says so.
class PressRndTest : public ::testing::Test {
protected:
    // Declared before Scoped, which refers to it: members are built in this order and destroyed in
    // reverse.
    platform::ManualClock Clock{50000};
    platform::ScopedClock Scoped{Clock};
};

}  // namespace

TEST_F(PressRndTest, AveragesTheChannelForTenSecondsThenOffersTheCopy)
{
    TfrmPressRnd dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Среднее давление");
    dialog.StartAveraging(10, 1, 2);
    EXPECT_FALSE(dialog.Button1->isEnabled());
    EXPECT_TRUE(dialog.ProgressBar1->isVisible());

    dialog.AddSample(1, 2, 4.9);
    dialog.AddSample(1, 3, 99);   // another channel
    dialog.AddSample(0, 2, 99);   // another controller
    dialog.AddSample(1, 2, 5.0);
    dialog.AddSample(1, 2, 5.1);
    // (4.9 + 5.0 + 5.1) / 3 = 5; either foreign sample of 99 would shift the mean and the count.
    // The text has a decimal comma and seven decimals.
    EXPECT_EQ(dialog.LabeledEdit1->text(), "5,0000000");
    EXPECT_EQ(dialog.LabeledEdit2->text(), "3");

    Clock.Advance(5000);
    // 5000 of 10000 ms is 50 percent. The bar moves on a timer tick, so the event loop must run
    // before it can be read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ProgressBar1->value() == 50; }, 2000));
    test::SavePicture(dialog, "frmPressRnd.png");
    Clock.Advance(5000);  // exactly ten seconds: still averaging
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.ProgressBar1->value() == 100; }, 2000));
    EXPECT_TRUE(dialog.Running());
    EXPECT_FALSE(dialog.Button1->isEnabled());

    // The averaging ends once more than 10000 ms have passed, so one further millisecond decides
    // it.
    Clock.Advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.Button1->isEnabled(); }, 2000));
    EXPECT_FALSE(dialog.Running());
    EXPECT_FALSE(dialog.ProgressBar1->isVisible());
    EXPECT_FALSE(dialog.Timer1->isActive());
    dialog.AddSample(1, 2, 50);  // too late
    EXPECT_EQ(dialog.LabeledEdit2->text(), "3");
    test::SavePicture(dialog, "frmPressRnd_done.png");

    QTest::mouseClick(dialog.Button1, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "5,0000000");
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(PressRndTest, ClosingStopsTheAveragingAndANewStartForgetsTheOld)
{
    TfrmPressRnd dialog;
    dialog.StartAveraging(10, 0, 0);
    test::WhenShown<TfrmPressRnd>([](TfrmPressRnd* d) {
        d->AddSample(0, 0, 3.0);
        d->reject();  // Esc or the window's close box
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.Running());
    EXPECT_FALSE(dialog.Timer1->isActive());
    dialog.AddSample(0, 0, 7.0);
    // The late sample is ignored, but the old result stays on show until the next start.
    EXPECT_EQ(dialog.LabeledEdit2->text(), "1");

    dialog.StartAveraging(2, 0, 0);
    EXPECT_TRUE(dialog.LabeledEdit1->text().isEmpty());
    dialog.AddSample(0, 0, 7.0);
    // Had the old 3.0 been kept, the mean would be 5 and the count 2.
    EXPECT_EQ(dialog.LabeledEdit1->text(), "7,0000000");
    EXPECT_EQ(dialog.LabeledEdit2->text(), "1");
}

TEST_F(PressRndTest, ControlsAreNamed)
{
    TfrmPressRnd dialog;
    EXPECT_EQ(test::AccessibleName(dialog.LabeledEdit1), "Среднее значение");
    EXPECT_EQ(test::AccessibleName(dialog.LabeledEdit2), "Количество данных");
    EXPECT_EQ(test::AccessibleName(dialog.Button1), "Скопировать в буфер и закрыть");
    EXPECT_EQ(dialog.Timer1->interval(), 10);
}
