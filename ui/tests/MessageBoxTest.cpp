/*
 * Checks how message boxes are built, which result codes they return and which parent they get.
 * Most tests inspect a box from CreateMessageBox without showing it. The modal test must arm
 * PressWhenShown first, because MessageBox and ErrorBox block until a button is pressed. The main
 * window set by SetMainForm is shared state, so the last test clears it before and after use.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "QtPrint.h"

#include "ui/MessageBox.h"

using namespace ui;

namespace {

QStringList ButtonTexts(const QMessageBox& box)
{
    QStringList texts;
    for (QAbstractButton* b : box.buttons())
        texts << b->text();
    // The order of buttons() follows the layout of the platform, so sorting makes the lists
    // comparable.
    texts.sort();
    return texts;
}

// Presses the button with `text` of the modal dialog once it shows.
void PressWhenShown(const QString& text)
{
    // On the heap because it must outlive this function: it first fires inside the event loop of
    // the modal dialog. The lambda holds `text` by value for the same reason.
    auto* timer = new QTimer();
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        for (QAbstractButton* b : box->buttons()) {
            if (b->text() == text) {
                // Stopped before the click so that it cannot press a button of a later dialog.
                // deleteLater is needed because the timer's own handler is still running. If no
                // button has this text, polling goes on and the dialog stays open.
                timer->stop();
                timer->deleteLater();
                b->click();
                return;
            }
        }
    });
    timer->start();
}

}  // namespace

TEST(MessageBox, CaptionsAndButtonTexts)
{
    struct TCase {
        int Kind;
        int Buttons;
        QString Caption;
        QString Title;
        QStringList Texts;  // sorted
    };
    // An empty caption gives the title of the kind, which is empty for mkCustom, while a given
    // caption replaces it.
    const TCase cases[] = {
        {mkConfirmation, mbYes | mbNo, "", "Подтверждение", {"Да", "Нет"}},
        {mkWarning, mbOK, "", "Предупреждение", {"OK"}},
        {mkError, mbOK, "", "Ошибка", {"OK"}},
        {mkInformation, mbOK | mbCancel, "", "Уведомление", {"OK", "Отмена"}},
        {mkCustom, mbYes | mbNo | mbCancel, "", "", {"Да", "Нет", "Отмена"}},
        {mkError, mbOK, "Ошибка инициализации", "Ошибка инициализации", {"OK"}},
        {mkWarning, 0, "", "Предупреждение", {"OK"}},  // no button asked: OK all the same
    };
    for (const TCase& c : cases) {
        auto box = CreateMessageBox("Текст", c.Kind, c.Buttons, c.Caption);
        EXPECT_EQ(box->windowTitle(), c.Title) << c.Kind;
        EXPECT_EQ(ButtonTexts(*box), c.Texts) << c.Kind;
        EXPECT_EQ(box->text(), "Текст");
    }
}

TEST(MessageBox, ResultCodes)
{
    // Plain numbers pin the codes themselves, so a changed constant would be noticed here.
    EXPECT_EQ(MessageResult(QMessageBox::Ok), 1);
    EXPECT_EQ(MessageResult(QMessageBox::Cancel), 2);
    EXPECT_EQ(MessageResult(QMessageBox::Yes), 6);
    EXPECT_EQ(MessageResult(QMessageBox::No), 7);
    EXPECT_EQ(MessageResult(QMessageBox::NoButton), 2);  // closed without a button
}

TEST(MessageBox, ShownModallyReturnsThePressedButton)
{
    const struct {
        QString Press;
        int Result;
    } cases[] = {{"Да", mrYes}, {"Нет", mrNo}};
    for (const auto& c : cases) {
        PressWhenShown(c.Press);
        EXPECT_EQ(MessageBox("Завершить работу?", mkConfirmation, mbYes | mbNo, ""), c.Result);
    }
    PressWhenShown("OK");
    EXPECT_EQ(ErrorBox("Не удалось", ""), mrOk);
}

TEST(MessageBox, OwnWindowOnTopUntilTheMainWindowShows)
{
    SetMainForm(nullptr);
    auto early = CreateMessageBox("x", mkError, mbOK, "");
    EXPECT_EQ(early->parentWidget(), nullptr);
    EXPECT_TRUE(early->windowFlags() & Qt::WindowStaysOnTopHint);

    QWidget main;
    SetMainForm(&main);
    auto hidden = CreateMessageBox("x", mkError, mbOK, "");
    EXPECT_EQ(hidden->parentWidget(), nullptr);  // not visible yet
    main.show();
    auto late = CreateMessageBox("x", mkError, mbOK, "");
    EXPECT_EQ(late->parentWidget(), &main);
    EXPECT_TRUE(late->windowFlags() & Qt::WindowStaysOnTopHint);
    // The box is released while its parent is still alive, since a QWidget deletes its children.
    // The main window pointer is then cleared before `main` goes out of scope, so later boxes do
    // not see a dead widget.
    late.reset();
    hidden.reset();
    early.reset();
    SetMainForm(nullptr);
}
