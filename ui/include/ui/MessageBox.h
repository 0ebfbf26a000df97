#pragma once
// The one message dialog of the program: Russian captions and buttons, the
// same result codes everywhere.
#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

namespace ui {

// Message kinds; the index picks the default caption.
enum TMessageKind : int {
    mkWarning = 0,      // "Предупреждение"
    mkError = 1,        // "Ошибка"
    mkInformation = 2,  // "Уведомление"
    mkConfirmation = 3, // "Подтверждение"
    mkCustom = 4,       // empty caption
};

// Buttons, combined as a set.
enum TMessageButton : int {
    mbYes = 1,
    mbNo = 2,
    mbOK = 4,
    mbCancel = 8,
};

// Results.
enum TMessageResult : int {
    mrOk = 1,
    mrCancel = 2,
    mrYes = 6,
    mrNo = 7,
};

QString DefaultCaption(int kind);

// The window the dialogs belong to once it is visible. Before that a dialog
// gets its own taskbar entry and stays on top of other programs' windows.
void SetMainForm(QWidget* form);
QWidget* MainForm();

// Builds the dialog without showing it (the caller owns it).
std::unique_ptr<QMessageBox> CreateMessageBox(const QString& text, int kind, int buttons,
                                              const QString& caption);
// Result code of the button the operator pressed (none: Cancel).
int MessageResult(int standardButton);

// Shows the dialog modally and returns the result code.
int MessageBox(const QString& text, int kind, int buttons, const QString& caption = {});
int ErrorBox(const QString& text, const QString& caption = {});

}  // namespace ui
