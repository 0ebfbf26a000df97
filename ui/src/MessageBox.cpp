/*
 * Shows modal message boxes with Russian button texts and converts Qt's answer to the mr codes.
 * CreateMessageBox builds the box without showing it, MessageBox runs it and maps the clicked
 * button through MessageResult, and ErrorBox is a shortcut with a single OK. The registered main
 * form serves as the parent while it is visible.
 */
#include "ui/MessageBox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace ui {

namespace {

QPointer<QWidget>& MainFormSlot()
{
    // QPointer turns null by itself when the form is destroyed, so MainForm does not return a
    // dangling pointer.
    static QPointer<QWidget> form;
    return form;
}

QMessageBox::Icon KindIcon(int kind)
{
    switch (kind) {
    case mkWarning: return QMessageBox::Warning;
    case mkError: return QMessageBox::Critical;
    case mkInformation: return QMessageBox::Information;
    case mkConfirmation: return QMessageBox::Question;
    default: return QMessageBox::NoIcon;
    }
}

// Ties one bit of the buttons mask to its Qt button and its UTF-8 label.
struct TButtonText {
    int Button;
    QMessageBox::StandardButton Standard;
    const char* Text;
};

// OK keeps its own text.
const TButtonText kButtons[] = {
    {mbYes, QMessageBox::Yes, "Да"},
    {mbNo, QMessageBox::No, "Нет"},
    {mbOK, QMessageBox::Ok, "OK"},
    {mbCancel, QMessageBox::Cancel, "Отмена"},
};

}  // namespace

QString DefaultCaption(int kind)
{
    switch (kind) {
    case mkWarning: return QStringLiteral("Предупреждение");
    case mkError: return QStringLiteral("Ошибка");
    case mkInformation: return QStringLiteral("Уведомление");
    case mkConfirmation: return QStringLiteral("Подтверждение");
    default: return QString();
    }
}

void SetMainForm(QWidget* form) { MainFormSlot() = form; }

QWidget* MainForm() { return MainFormSlot().data(); }

// The caller owns the box even if it has a parent: deleting it first takes it off the parent's
// child list.
std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, int kind, int buttons,
                                              const QString& caption)
{
    QWidget* main = MainForm();
    const bool ownWindow = main == nullptr || !main->isVisible();
    // Without a visible main window the dialog must not hide behind other
    // programs: no parent gives it its own taskbar entry.
    auto box = std::make_unique<QMessageBox>(ownWindow ? nullptr : main);
    box->setIcon(KindIcon(kind));
    box->setText(text);
    box->setWindowTitle(caption.isEmpty() ? DefaultCaption(kind) : caption);
    // Set before the box is shown, because changing window flags hides a visible window.
    box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    for (const TButtonText& b : kButtons) {
        // The mask may hold several bits: mbYes | mbNo adds two buttons.
        if ((buttons & b.Button) == 0)
            continue;
        QPushButton* button = box->addButton(b.Standard);
        button->setText(QString::fromUtf8(b.Text));
    }
    // A mask with no known bit would leave nothing to answer with, so OK is added.
    if (box->buttons().isEmpty())
        box->addButton(QMessageBox::Ok);
    return box;
}

int MessageResult(int standardButton)
{
    switch (standardButton) {
    case QMessageBox::Ok: return mrOk;
    case QMessageBox::Yes: return mrYes;
    case QMessageBox::No: return mrNo;
    // Everything else counts as a cancel, including NoButton, which Qt reports when there is no
    // clicked button.
    default: return mrCancel;
    }
}

int MessageBox(const QString& text, int kind, int buttons, const QString& caption)
{
    std::unique_ptr<QMessageBox> box = CreateMessageBox(text, kind, buttons, caption);
    box->raise();
    box->activateWindow();
    // Blocks here in a nested event loop until the box is answered, so timers and other slots keep
    // running meanwhile.
    box->exec();
    return MessageResult(box->standardButton(box->clickedButton()));
}

int ErrorBox(const QString& text, const QString& caption)
{
    return MessageBox(text, mkError, mbOK, caption);
}

}  // namespace ui
