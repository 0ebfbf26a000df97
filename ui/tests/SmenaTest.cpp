/*
 * Runs the shift registration dialog modally and checks what it shows, what it stores in the
 * settings and how its edits are labelled. Since exec() blocks, the input is handed to WhenShown
 * beforehand, and that lambda has to end by closing the dialog or exec() would not return. Checks
 * after exec() then read the result code and the settings object the dialog was constructed with.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "DialogTesting.h"
#include "QtPrint.h"
#include "app/Settings.h"
#include "ui/Smena.h"

using namespace ui;

namespace {

void Type(QLineEdit* edit, const QString& text)
{
    // Typing replaces a selection, so a prefilled "1" becomes " 3 " rather than a mix of both.
    edit->selectAll();
    test::TypeText(edit, text);
}

}  // namespace

TEST(Smena, ShowsTheCurrentShiftWithTheShiftSelected)
{
    app::TVoktSettings settings;
    settings.CurrentShift = "2";
    settings.CurrentOperator = "Иванов";
    settings.CurrentBeginInspector = "Петров";
    settings.CurrentEndInspector = "Сидоров";
    TfrmSmena dialog(settings);
    test::WhenShown<TfrmSmena>([](TfrmSmena* d) {
        EXPECT_EQ(d->edSmena->text(), "2");
        EXPECT_EQ(d->edOperator->text(), "Иванов");
        EXPECT_EQ(d->edBeginInspector->text(), "Петров");
        EXPECT_EQ(d->edEndInspector->text(), "Сидоров");
        EXPECT_EQ(d->focusWidget(), d->edSmena);  // focused once the window is active
        // With the whole text selected, the first key typed overwrites the old shift.
        EXPECT_EQ(d->edSmena->selectedText(), "2");
        test::SavePicture(*d, "frmSmena.png");
        d->btnCancel->click();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.windowTitle(), "Регистрация смены");
}

TEST(Smena, OkAndEnterInTheShiftOrHeadInspectorStoreTrimmedTexts)
{
    // How the operator confirms: the button, or Enter in one of two edits.
    const std::function<void(TfrmSmena*)> confirms[] = {
        [](TfrmSmena* d) { QTest::mouseClick(d->btnOK, Qt::LeftButton); },
        [](TfrmSmena* d) { QTest::keyClick(d->edSmena, Qt::Key_Return); },
        [](TfrmSmena* d) { QTest::keyClick(d->edBeginInspector, Qt::Key_Enter); },
    };
    for (const auto& confirm : confirms) {
        // Fresh settings and a new dialog per pass, so values stored by one way of confirming
        // cannot make the next one succeed.
        app::TVoktSettings settings;
        settings.CurrentShift = "1";
        TfrmSmena dialog(settings);
        test::WhenShown<TfrmSmena>([&confirm](TfrmSmena* d) {
            // Spaces on both sides, at the end, at the start and nowhere; the one inside "Иванов
            // И.И." has to survive.
            Type(d->edSmena, " 3 ");
            Type(d->edOperator, "Иванов И.И.  ");
            Type(d->edBeginInspector, "  Петров");
            Type(d->edEndInspector, "Сидоров");
            confirm(d);
        });
        EXPECT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(settings.CurrentShift, "3");
        EXPECT_EQ(settings.CurrentOperator, "Иванов И.И.");
        EXPECT_EQ(settings.CurrentBeginInspector, "Петров");
        EXPECT_EQ(settings.CurrentEndInspector, "Сидоров");
    }
}

TEST(Smena, CancelAndEnterInOtherEditsChangeNothing)
{
    app::TVoktSettings settings;
    settings.CurrentOperator = "Иванов";
    TfrmSmena dialog(settings);
    test::WhenShown<TfrmSmena>([](TfrmSmena* d) {
        Type(d->edOperator, "Другой");
        QTest::keyClick(d->edOperator, Qt::Key_Return);
        QTest::keyClick(d->edEndInspector, Qt::Key_Return);
        // Checked before the click on Cancel, as that closes the dialog whatever Return did.
        EXPECT_TRUE(d->isVisible());
        QTest::mouseClick(d->btnCancel, Qt::LeftButton);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(settings.CurrentOperator, "Иванов");
}

TEST(Smena, EditsAreNamedByTheirLabels)
{
    // No exec() is needed here: the edits exist once the constructor has run.
    app::TVoktSettings settings;
    TfrmSmena dialog(settings);
    const std::pair<QWidget*, QString> named[] = {
        {dialog.edSmena, "Смена:"},
        {dialog.edOperator, "ФИО оператора:"},
        {dialog.edBeginInspector, "Гл. осмоторщик:"},
        {dialog.edEndInspector, "Хв. осмоторщик:"},
    };
    for (const auto& [edit, label] : named) {
        // The object name tells which edit failed in the loop.
        EXPECT_EQ(test::AccessibleName(edit), label) << edit->objectName().toStdString();
        EXPECT_EQ(test::LabelledBy(edit), label);
    }
    EXPECT_EQ(test::AccessibleName(dialog.btnOK), "ОК");
    EXPECT_EQ(test::AccessibleName(dialog.btnCancel), "Отмена");

    dialog.ScaleTo(2, 2);
    // QRect takes x, y, width and height, in that order.
    EXPECT_EQ(dialog.edEndInspector->geometry(), QRect(280, 228, 440, 52));
}
