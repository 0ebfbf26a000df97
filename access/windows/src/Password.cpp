/*
 * Guards the service window with a password that access_core::TServicePassword keeps for a given
 * settings path. AskServicePassword is the entry: if a password is set, TfrmPassword asks for it
 * until it is right or the user cancels; otherwise SetNewPassword has one chosen. Both ways return
 * true only when the dialog was accepted, so choosing a new password also counts as having given
 * it.
 */
#include "accesswin/Password.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/ServicePassword.h"
#include "ui/MessageBox.h"

namespace accesswin {

// The password object is kept by reference and must outlive the dialog; AskServicePassword creates
// it first for that reason.
TfrmPassword::TfrmPassword(access_core::TServicePassword& password, QWidget* parent)
    : QDialog(parent), password_(password) {
    setObjectName("frmPassword");
    setWindowTitle("Введите пароль");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    lblError = new QLabel("Не верный пароль", this);
    lblError->setObjectName("lblError");
    lblError->setStyleSheet("color: red; font-weight: bold;");
    lblError->setGeometry(12, 8, 236, 22);
    lblError->hide();
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setAccessibleName("Пароль");
    edPassword->setEchoMode(QLineEdit::Password);
    edPassword->setMaxLength(256);
    edPassword->setGeometry(12, 34, 236, 26);
    btnOK = new QPushButton("OK", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    btnOK->setGeometry(48, 72, 96, 28);
    btnCancel = new QPushButton("Отмена", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(152, 72, 96, 28);
    setFixedSize(260, 112);
    connect(btnOK, &QPushButton::clicked, this, [this] { Check(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmPassword::Check() {
    // Any result other than scOk is treated alike: the dialog stays open with the error label
    // shown.
    if (password_.Check(edPassword->text().toStdString()) == access_core::scOk) {
        accept();
        return;
    }
    lblError->show();
    edPassword->setFocus();
    // The wrong text stays but is selected, so the next keystroke replaces it.
    edPassword->selectAll();
}

namespace {

// A station without a service password: the first person to open the
// service window sets one, typed twice.
bool SetNewPassword(QWidget* parent, access_core::TServicePassword& password) {
    QDialog dialog(parent);
    dialog.setObjectName("frmNewPassword");
    dialog.setWindowTitle("Новый сервисный пароль");
    auto* text = new QLabel("Сервисный пароль не задан.\nЗадайте его и повторите:", &dialog);
    text->setGeometry(12, 8, 276, 40);
    auto* first = new QLineEdit(&dialog);
    first->setObjectName("edNew");
    first->setAccessibleName("Новый пароль");
    auto* second = new QLineEdit(&dialog);
    second->setObjectName("edRepeat");
    second->setAccessibleName("Повтор пароля");
    for (QLineEdit* e : {first, second}) {
        e->setEchoMode(QLineEdit::Password);
        // The same limit as in TfrmPassword. If this one were larger, a password could be set here
        // that the other field would cut when it is typed again.
        e->setMaxLength(256);
    }
    first->setGeometry(12, 54, 276, 26);
    second->setGeometry(12, 88, 276, 26);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    ok->setGeometry(88, 126, 96, 28);
    auto* cancel = new QPushButton("Отмена", &dialog);
    cancel->setGeometry(192, 126, 96, 28);
    dialog.setFixedSize(300, 166);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // Trimming serves this test alone. Three spaces are refused, while \" ab \" passes, is
        // compared with its spaces and goes to Set() as typed.
        if (first->text().trimmed().isEmpty()) {
            ui::MessageBox("Пароль не может быть пустым.", ui::mkWarning, ui::mbOK);
            return;
        }
        if (first->text() != second->text()) {
            ui::MessageBox("Пароли не совпадают.", ui::mkWarning, ui::mbOK);
            return;
        }
        // When saving fails, the dialog stays open with both fields filled, so the user can try
        // again or cancel.
        if (!password.Set(first->text().toStdString())) {
            ui::ErrorBox("Не удалось сохранить пароль в файле настроек.");
            return;
        }
        dialog.accept();
    });
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool AskServicePassword(QWidget* parent, const std::string& configPath) {
    access_core::TServicePassword password(configPath);
    if (!password.IsSet())
        return SetNewPassword(parent, password);
    TfrmPassword dialog(password, parent);
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace accesswin
