/*
 * Tests the dialog that picks a head block and a tail block from the addresses in the settings,
 * leaving out those already in use. The fixture supplies both address lists and marks head 12 as
 * taken. Apply becomes available when the required choices are made, and SelectedHead and
 * SelectedTail then give the addresses. Settings are changed before the dialog is built.
 */
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "app/Settings.h"
#include "dialogcore/BlockChoice.h"
#include "ui/SelectMi.h"

using namespace ui;

namespace {

class SelectMiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings.HeadAddresses.Parse("11;12;13", ';');
        Settings.TailAddresses.Parse("21;22", ';');
        // Heads and tails are tracked separately, so this shortens the head list and leaves the
        // tail list whole.
        Use.Head.Take(12);  // on another train
    }

    app::TVoktSettings Settings;
    dialogcore::TBlockUse Use;
};

QStringList Items(const QComboBox& combo)
{
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i)
        texts << combo.itemText(i);
    return texts;
}

}  // namespace

TEST_F(SelectMiTest, OffersFreeBlocksAndNeedsBothWithHeads)
{
    TfrmSelectMi dialog(Settings, Use);
    EXPECT_EQ(dialog.windowTitle(), "Выбор переносных блоков");
    EXPECT_EQ(Items(*dialog.cbMiHead), QStringList({"11", "13"}));
    EXPECT_EQ(Items(*dialog.cbMiEnd), QStringList({"21", "22"}));
    EXPECT_EQ(dialog.cbMiHead->currentIndex(), -1);
    EXPECT_EQ(dialog.cbMiEnd->currentIndex(), -1);
    EXPECT_FALSE(dialog.btnApply->isEnabled());
    // An empty optional means that nothing is chosen yet, which differs from the 255 returned when
    // heads are not used.
    EXPECT_EQ(dialog.SelectedHead(), std::nullopt);
    EXPECT_EQ(dialog.SelectedTail(), std::nullopt);

    // Registered before exec, which blocks until the dialog closes.
    test::WhenShown<TfrmSelectMi>([](TfrmSelectMi* d) {
        d->cbMiEnd->setFocus();
        // The first press goes from no selection to the first entry, the second to the second
        // entry.
        QTest::keyClick(d->cbMiEnd, Qt::Key_Down);
        QTest::keyClick(d->cbMiEnd, Qt::Key_Down);
        EXPECT_FALSE(d->btnApply->isEnabled());  // the head is still missing
        d->cbMiHead->setFocus();
        QTest::keyClick(d->cbMiHead, Qt::Key_Down);
        QTest::keyClick(d->cbMiHead, Qt::Key_Down);
        EXPECT_TRUE(d->btnApply->isEnabled());
        test::SavePicture(*d, "frmSelectMi.png");
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    // The second free head is 13, whereas the second address in the settings is 12, so the choice
    // must be read from the filtered list.
    EXPECT_EQ(dialog.SelectedHead(), std::optional<uint8_t>(13));
    EXPECT_EQ(dialog.SelectedTail(), std::optional<uint8_t>(22));
}

TEST_F(SelectMiTest, WithoutHeadsTheTailIsEnough)
{
    // With heads off the head list is empty and disabled, and the tail alone enables Apply.
    Settings.UseHead = false;
    TfrmSelectMi dialog(Settings, Use);
    EXPECT_EQ(dialog.cbMiHead->count(), 0);
    EXPECT_FALSE(dialog.cbMiHead->isEnabled());
    dialog.cbMiEnd->setCurrentIndex(0);
    EXPECT_TRUE(dialog.btnApply->isEnabled());
    EXPECT_EQ(dialog.SelectedHead(), std::optional<uint8_t>(255));
    EXPECT_EQ(dialog.SelectedTail(), std::optional<uint8_t>(21));
}

TEST_F(SelectMiTest, CancelAndNames)
{
    TfrmSelectMi dialog(Settings, Use);
    // Both lists have the same label text, so this check cannot tell whether the two labels are
    // swapped.
    EXPECT_EQ(test::LabelledBy(dialog.cbMiHead), "Номер:");
    EXPECT_EQ(test::LabelledBy(dialog.cbMiEnd), "Номер:");
    EXPECT_EQ(test::AccessibleName(dialog.btnApply), "Применить");
    EXPECT_EQ(test::AccessibleName(dialog.btnClose), "Отмена");
    test::WhenShown<TfrmSelectMi>([](TfrmSelectMi* d) { QTest::mouseClick(d->btnClose, Qt::LeftButton); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}
