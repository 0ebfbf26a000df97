/*
 * Drives the dialog that offers candidate tracks of a direction and returns the chosen one. The
 * fixture writes a settings file with some track names; Fill turns track numbers into list
 * entries, and ChooseTrack also runs the dialog modally. For modal runs the steps are handed to
 * WhenShown beforehand, as ChooseTrack does not return until the dialog closes.
 */
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "app/Settings.h"
#include "platform/Encoding.h"
#include "testutil/TempDir.h"
#include "ui/NewTrain.h"

using namespace ui;

namespace {

// A settings file naming some of direction 1's tracks.
class NewTrainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The names are Cyrillic and the file is expected in code page 1251, so the UTF-8 literal
        // is converted first. Track 5 has a name in direction 2 but none in direction 1.
        Settings.FileName = dir_.Write("config.ini", platform::Utf8ToCp1251(
            "[way1_3]\r\nName=3а\r\n[way1_7]\r\nName=Горка\r\n[way2_5]\r\nName=Другой\r\n"));
    }

    testutil::TempDir dir_;
    app::TVoktSettings Settings;
};

QStringList Items(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

}  // namespace

TEST_F(NewTrainTest, ListsCandidatesInOrderWithNamesOrNumbers)
{
    TfrmNewTrain dialog(Settings);
    dialog.Fill(1, {7, 3, 5});
    // The order given to Fill is kept, not sorted. Track 5 shows its number here although way2_5
    // has a name, so the lookup must use the direction as well as the track.
    EXPECT_EQ(Items(*dialog.ComboWay), QStringList({"Путь №Горка", "Путь №3а", "Путь №5"}));
    EXPECT_EQ(dialog.windowTitle(), "Предъявление состава");
    EXPECT_EQ(dialog.ComboWay->currentIndex(), -1);
    EXPECT_FALSE(dialog.btnApply->isEnabled());
    EXPECT_EQ(dialog.ChosenTrack(), -1);

    // A second use starts from an empty list.
    dialog.Fill(2, {5});
    EXPECT_EQ(Items(*dialog.ComboWay), QStringList({"Путь №Другой"}));
}

TEST_F(NewTrainTest, ChoosingATrackEnablesApplyAndReturnsIt)
{
    TfrmNewTrain dialog(Settings);
    test::WhenShown<TfrmNewTrain>([](TfrmNewTrain* d) {
        // An open drop-down list would take the key presses meant for the combo box.
        d->ComboWay->hidePopup();
        EXPECT_FALSE(d->btnApply->isEnabled());
        d->ComboWay->setFocus();
        QTest::keyClick(d->ComboWay, Qt::Key_Down);  // first entry
        QTest::keyClick(d->ComboWay, Qt::Key_Down);  // second entry
        EXPECT_TRUE(d->btnApply->isEnabled());
        test::SavePicture(*d, "frmNewTrain.png");
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ChooseTrack(1, {3, 7, 9}), QDialog::Accepted);
    // Two presses move the index from -1 to 1, and the entry at index 1 of {3, 7, 9} is track 7.
    // The result is the track number, not the index.
    EXPECT_EQ(dialog.ChosenTrack(), 7);
}

TEST_F(NewTrainTest, CancelGivesNoTrackAndEnterDoesNothingWithoutAChoice)
{
    TfrmNewTrain dialog(Settings);
    test::WhenShown<TfrmNewTrain>([](TfrmNewTrain* d) {
        d->ComboWay->hidePopup();
        // Return must neither press Cancel, which has the key sent to it, nor reach the disabled
        // default button.
        QTest::keyClick(d->btnCancel, Qt::Key_Return);  // the default button is disabled
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.ChooseTrack(1, {3, 7}), QDialog::Rejected);
    EXPECT_EQ(dialog.ChosenTrack(), -1);
}

TEST_F(NewTrainTest, ControlsCarryTheirNamesAndAccessibleNames)
{
    TfrmNewTrain dialog(Settings);
    dialog.Fill(1, {3});
    dialog.ComboWay->setCurrentIndex(0);
    EXPECT_EQ(test::LabelledBy(dialog.ComboWay), "Укажите номер пути");
    EXPECT_EQ(test::AccessibleName(dialog.btnApply), "Принять");
    EXPECT_EQ(test::AccessibleName(dialog.btnCancel), "Отмена");
    EXPECT_EQ(dialog.ComboWay->objectName(), "ComboWay");
    EXPECT_EQ(dialog.btnApply->objectName(), "btnApply");
    EXPECT_TRUE(dialog.btnApply->isDefault());
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(NewTrainTest, ScalesWithTheMainWindow)
{
    TfrmNewTrain dialog(Settings);
    // The design values are read before ScaleTo changes them.
    const QSize design = dialog.size();
    const QRect combo = dialog.ComboWay->geometry();
    const qreal font = dialog.ComboWay->font().pointSizeF();
    dialog.ScaleTo(1.5, 2.0);
    EXPECT_EQ(dialog.size(), QSize(design.width() * 3 / 2, design.height() * 2));
    // Multiplying before dividing keeps this exact for even design values; an odd 101 would give
    // 151 instead of 151.5.
    EXPECT_EQ(dialog.ComboWay->geometry(),
              QRect(combo.left() * 3 / 2, combo.top() * 2, combo.width() * 3 / 2, combo.height() * 2));
    // The font follows the vertical factor. The tolerance allows for rounding to a whole point
    // size, which is off by at most half a point.
    EXPECT_NEAR(dialog.ComboWay->font().pointSizeF(), font * 2, 0.51);
}
