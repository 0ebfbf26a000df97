/*
 * Exercises the dialog that picks a date range for the archive: limits taken from the journal, an
 * inverted range, typing and control names. Where a test calls exec(), it first arms WhenShown,
 * whose timer works the dialog from inside the modal loop.
 */
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "ui/Diapazon.h"

using namespace ui;

namespace {

const journal::TDateRange kJournal{{2017, 3, 5}, {2017, 4, 10}};

}  // namespace

TEST(Diapazon, OffersTheJournalsRangeAndAcceptsAPartOfIt)
{
    TfrmDiapazon dialog;
    dialog.SetRange(kJournal);
    EXPECT_EQ(dialog.windowTitle(), "Перенос в архив");
    EXPECT_EQ(dialog.dtpBegin->date(), QDate(2017, 3, 5));
    EXPECT_EQ(dialog.dtpEnd->date(), QDate(2017, 4, 10));
    // Dates outside the journal cannot be chosen.
    dialog.dtpBegin->setDate(QDate(2016, 1, 1));
    // A date before the minimum is pulled to the minimum, so 1 January 2016 becomes 5 March 2017.
    EXPECT_EQ(dialog.dtpBegin->date(), QDate(2017, 3, 5));
    dialog.dtpEnd->setDate(QDate(2020, 1, 1));
    EXPECT_EQ(dialog.dtpEnd->date(), QDate(2017, 4, 10));

    // Armed before exec(), which does not return until the dialog closes.
    test::WhenShown<TfrmDiapazon>([](TfrmDiapazon* d) {
        d->dtpEnd->setDate(QDate(2017, 3, 20));
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(journal::ShownDate(dialog.Begin()), "05.03.2017");
    EXPECT_EQ(journal::ShownDate(dialog.End()), "20.03.2017");
}

TEST(Diapazon, AnInvertedRangeKeepsTheDialogOpenWithTheMessage)
{
    TfrmDiapazon dialog;
    dialog.SetRange(kJournal);
    test::WhenShown<TfrmDiapazon>([](TfrmDiapazon* d) {
        // Both dates lie within the journal, so the limits let them through; only their order is
        // wrong, 1 April being later than 31 March.
        d->dtpBegin->setDate(QDate(2017, 4, 1));
        d->dtpEnd->setDate(QDate(2017, 3, 31));
        QTest::mouseClick(d->btnApply, Qt::LeftButton);
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->lblError->isVisible());
        EXPECT_EQ(d->lblError->text(), "Не корректный диапазон дат.");
        test::SavePicture(*d, "frmDiapazon_error.png");
        // The refused Apply leaves the dialog open, and without this click exec() would not
        // return.
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST(Diapazon, DatesAreTypedDigitByDigitAndControlsAreNamed)
{
    TfrmDiapazon dialog;
    dialog.SetRange(kJournal);
    dialog.show();
    // Typing over the day: letters are refused, digits land.
    dialog.dtpEnd->setFocus();
    // Typed digits go to the selected section, so 07 changes the day and leaves April 2017 alone.
    dialog.dtpEnd->setSelectedSection(QDateTimeEdit::DaySection);
    test::TypeText(dialog.dtpEnd, "ab");
    EXPECT_EQ(dialog.dtpEnd->date(), QDate(2017, 4, 10));
    test::TypeText(dialog.dtpEnd, "07");
    EXPECT_EQ(dialog.dtpEnd->date(), QDate(2017, 4, 7));

    EXPECT_EQ(test::LabelledBy(dialog.dtpBegin), "С какого числа:");
    EXPECT_EQ(test::LabelledBy(dialog.dtpEnd), "По какое число:");
    EXPECT_EQ(test::AccessibleName(dialog.btnApply), "Применить");
    EXPECT_EQ(test::AccessibleName(dialog.btnCancel), "Отмена");
    EXPECT_FALSE(dialog.lblError->isVisible());
}
