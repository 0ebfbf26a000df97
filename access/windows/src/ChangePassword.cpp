/*
 * Asks for a new password twice and ends with OK only when access_core::CheckNewPassword takes the
 * pair. The OK button runs Check, which shows the verdict on the two red marks and then either
 * leaves the dialog open or keeps the accepted text and closes.
 */
#include "accesswin/ChangePassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/UserRules.h"
#include "FieldMarks.h"

namespace accesswin {

TfrmChangePassword::TfrmChangePassword(QWidget* parent) : QDialog(parent) {
    setObjectName("frmChangePassword");
    setWindowTitle("Введите новый пароль");
    auto* grid = new QGridLayout;
    edPassword = PasswordEdit(this, "edPassword");
    edPassword2 = PasswordEdit(this, "edPassword2");
    lblErrorP1 = RedMark(this, "lblErrorP1", "");
    lblErrorP2 = RedMark(this, "lblErrorP2", "");
    lblErrorP1->hide();
    lblErrorP2->hide();
    AddRow(grid, 0, BuddyLabel(this, "Новый пароль:", edPassword), edPassword, lblErrorP1);
    AddRow(grid, 1, BuddyLabel(this, "Подтвердите пароль:", edPassword2), edPassword2, lblErrorP2);

    QHBoxLayout* buttons = OkCancelRow(this, "OK", btnOK, btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    setFixedWidth(380);
    connect(btnOK, &QPushButton::clicked, this, [this] { Check(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePassword::Check() {
    const auto c = access_core::CheckNewPassword(edPassword->text().toStdString(), edPassword2->text().toStdString());
    const QString hint = QString::fromStdString(c.Hint);
    // Both marks are set on each check, so a field put right since the last try loses its star.
    lblErrorP1->setVisible(c.Mark1);
    lblErrorP2->setVisible(c.Mark2);
    lblErrorP1->setToolTip(hint);
    lblErrorP2->setToolTip(hint);
    // The hint also goes into the accessible description, so a screen reader can get what the
    // tooltip shows.
    lblErrorP1->setAccessibleDescription(hint);
    lblErrorP2->setAccessibleDescription(hint);
    if (c.Focus == access_core::pfFirst)
        edPassword->setFocus();
    else if (c.Focus == access_core::pfSecond)
        edPassword2->setFocus();
    if (!c.Ok())
        return;
    // Stored before accept(), so it is in place when exec() returns to the caller. It is the
    // checker's Accepted value, not the raw field text.
    newPassword_ = c.Accepted;
    accept();
}

}  // namespace accesswin
