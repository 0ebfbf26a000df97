/*
 * Edits one user's names, login and card key, and for a new user the password too. Load copies a
 * caller's TUser into the fields and remembers a pointer to it. Check then tests the fields by
 * access_core::CheckUserFields, tests a separate draft against the journal, and copies the draft
 * into the caller's object only when both pass. Storing the user is left to the caller, and the
 * object given to Load must stay alive until the dialog ends.
 */
#include "accesswin/UserEditor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "FieldMarks.h"
#include "access/Authorization.h"
#include "access/UserRules.h"
#include "accesswin/CardWait.h"
#include "app/Settings.h"
#include "journal/Users.h"
#include "ui/MessageBox.h"

namespace accesswin {

namespace {

const char* const RequiredHint = "Поле обязательно для заполнения.";
const char* const RepeatHint = "Повторите пароль: пароли должны совпадать.";

QLineEdit* TextEdit(QWidget* parent, const char* name, const QString& label, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(label);
    edit->setMaxLength(maxLength);
    return edit;
}

void Red(QLabel* label, bool red) {
    label->setStyleSheet(red ? "color: red;" : "");
}

std::string Text(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

TfrmUserEditor::TfrmUserEditor(journal::TVoktDataBase& journal, const app::TVoktSettings& settings, QWidget* parent)
    : QDialog(parent), journal_(journal), settings_(settings) {
    setObjectName("frmUserEditor");
    // The column widths of the journal's Users table.
    edSurname = TextEdit(this, "edSurname", "Фамилия", 50);
    edName = TextEdit(this, "edName", "Имя", 20);
    edMiddleName = TextEdit(this, "edMiddleName", "Отчество", 20);
    edLogin = TextEdit(this, "edLogin", "Имя пользователя", 20);
    edKey = TextEdit(this, "edKey", "Ключ доступа", 17);
    // The key cannot be typed: it comes from Load or from a card, and the clear button empties it.
    edKey->setReadOnly(true);
    // The sample has 17 characters, the same as the field's limit, so a full key fits in view; 16
    // pixels are added for the frame and margins.
    edKey->setMinimumWidth(edKey->fontMetrics().horizontalAdvance("0112345678ABCD-82") + 16);
    edPassword = PasswordEdit(this, "edPassword");
    edPassword2 = PasswordEdit(this, "edPassword2");
    edPassword->setAccessibleName("Пароль");
    edPassword2->setAccessibleName("Подтвердите пароль");

    auto* names = new QGridLayout;
    lblSurname = BuddyLabel(this, "Фамилия:", edSurname);
    lblName = BuddyLabel(this, "Имя:", edName);
    AddRow(names, 0, lblSurname, edSurname, RedMark(this, "mkSurname", RequiredHint));
    AddRow(names, 1, lblName, edName, RedMark(this, "mkName", RequiredHint));
    AddRow(names, 2, BuddyLabel(this, "Отчество:", edMiddleName), edMiddleName, nullptr);

    // The card key row: only a station with a reader can read a card.
    keyRow_ = new QWidget(this);
    auto* keyGrid = new QGridLayout(keyRow_);
    keyGrid->setContentsMargins(0, 0, 0, 0);
    btnGetKey = new QPushButton("Считать", keyRow_);
    btnGetKey->setObjectName("btnGetKey");
    btnClearKey = new QPushButton("Убрать", keyRow_);
    btnClearKey->setObjectName("btnClearKey");
    btnClearKey->setToolTip("Убрать ключ у пользователя (карта утеряна или сдана)");
    // The field was created on the dialog. Moving it into the row's widget makes it disappear
    // together with the row when Load hides that.
    edKey->setParent(keyRow_);
    auto* keyLine = new QHBoxLayout;
    keyLine->addWidget(edKey, 1);
    keyLine->addWidget(btnGetKey);
    keyLine->addWidget(btnClearKey);
    keyGrid->addWidget(BuddyLabel(keyRow_, "Ключ доступа:", edKey), 0, 0);
    keyGrid->addLayout(keyLine, 0, 1);

    auto* loginGrid = new QGridLayout;
    lblLogin = BuddyLabel(this, "Имя пользователя:", edLogin);
    AddRow(loginGrid, 0, lblLogin, edLogin, RedMark(this, "mkLogin", RequiredHint));

    passwordRows_ = new QWidget(this);
    auto* passwordGrid = new QGridLayout(passwordRows_);
    passwordGrid->setContentsMargins(0, 0, 0, 0);
    // Moved for the same reason as the key field: Load shows or hides both password rows through
    // their common parent.
    edPassword->setParent(passwordRows_);
    edPassword2->setParent(passwordRows_);
    lblPassword = BuddyLabel(passwordRows_, "Пароль:", edPassword);
    lblPassword2 = BuddyLabel(passwordRows_, "Подтвердите пароль:", edPassword2);
    AddRow(passwordGrid, 0, lblPassword, edPassword, RedMark(passwordRows_, "mkPassword", RepeatHint));
    AddRow(passwordGrid, 1, lblPassword2, edPassword2, RedMark(passwordRows_, "mkPassword2", RepeatHint));

    // One label column for all rows.
    for (QGridLayout* g : {names, keyGrid, loginGrid, passwordGrid}) {
        // The grids are separate layouts, so equal columns have to be set by hand. The 12 pixels
        // of the last column match the fixed width of a red mark and keep the fields aligned in
        // the key row, which has no mark.
        g->setColumnMinimumWidth(0, 150);
        g->setColumnStretch(1, 1);
        g->setColumnMinimumWidth(2, 12);
    }

    QHBoxLayout* buttons = OkCancelRow(this, "ОК", btnOK, btnCancel);
    btnOK->setEnabled(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(keyRow_);
    layout->addLayout(loginGrid);
    layout->addWidget(passwordRows_);
    layout->addLayout(buttons);
    // The window follows the layout's size hint, so it shrinks or grows when Load hides or shows
    // rows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(540);

    // Any change after loading, typed or pasted, may be saved.
    for (QLineEdit* e : {edSurname, edName, edMiddleName, edLogin, edPassword, edPassword2})
        connect(e, &QLineEdit::textChanged, this, [this] { btnOK->setEnabled(true); });
    // The key field has no textChanged connection, so reading a key and clearing it each enable OK
    // themselves.
    connect(btnGetKey, &QPushButton::clicked, this, [this] { ReadKey(); });
    connect(btnClearKey, &QPushButton::clicked, this, [this] {
        edKey->clear();
        btnOK->setEnabled(true);
    });
    connect(btnOK, &QPushButton::clicked, this, [this] { Check(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserEditor::Load(journal::TUser& user) {
    user_ = &user;
    // While these blockers live, until the end of the function, filling the fields sends no
    // textChanged. Without them, loading a user would count as an edit and enable OK.
    const QSignalBlocker b1(edSurname), b2(edName), b3(edMiddleName), b4(edLogin), b5(edPassword), b6(edPassword2);
    edSurname->setText(QString::fromStdString(user.Surname));
    edName->setText(QString::fromStdString(user.Name));
    edMiddleName->setText(QString::fromStdString(user.MiddleName));
    edKey->setText(QString::fromStdString(user.LK));
    edLogin->setText(QString::fromStdString(user.Login));
    edPassword->clear();
    edPassword2->clear();
    passwordRows_->setVisible(user.UserID <= 0);
    // Without a reader address the whole key row is hidden, but a key the user already has stays
    // in the field and is written back unchanged by Check.
    keyRow_->setVisible(!settings_.ELock.empty());
    btnGetKey->setEnabled(!settings_.ELock.empty());
    btnOK->setEnabled(false);
}

// A bad port, a reader that does not start, or a cancelled wait leaves the key in the field and
// the state of OK as they were.
void TfrmUserEditor::ReadKey() {
    const access_core::TReaderPort port = access_core::ReaderPort(settings_.ELock);
    if (!port.Ok()) {
        ui::MessageBox(QString::fromStdString(port.Error), ui::mkWarning, ui::mbOK);
        return;
    }
    TeLock reader(port.Port, this);
    std::string key;
    if (!reader.ReadKey(key))
        return;
    edKey->setText(QString::fromStdString(key));
    btnOK->setEnabled(true);
}

// Does nothing before Load has given it a user. A failed test leaves the dialog open and the
// caller's object untouched.
void TfrmUserEditor::Check() {
    if (!user_)
        return;
    const bool isNew = user_->UserID < 0;
    const access_core::TUserFields fields{Text(edSurname), Text(edName), Text(edMiddleName), Text(edLogin),
                                          Text(edKey),     Text(edPassword), Text(edPassword2)};
    const access_core::TUserCheck c = access_core::CheckUserFields(fields, isNew);
    // Every label is set on each pass, so one that was red goes back to normal once its field is
    // right.
    Red(lblSurname, c.SurnameRed);
    Red(lblName, c.NameRed);
    Red(lblLogin, c.LoginRed);
    Red(lblPassword, c.PasswordsRed);
    Red(lblPassword2, c.PasswordsRed);
    if (!c.Message.empty())
        ui::MessageBox(QString::fromStdString(c.Message), ui::mkWarning, ui::mbOK);
    if (!c.Ok())
        return;

    // The draft carries the same UserID as the loaded user, so the journal check receives the
    // identity along with the new values.
    journal::TUser edited(user_->UserID);
    // The names and the login are trimmed, so \" Anna \" becomes \"Anna\"; the key is taken
    // exactly as it stands in the field.
    edited.Surname = access_core::TrimText(fields.Surname);
    edited.Name = access_core::TrimText(fields.Name);
    edited.MiddleName = access_core::TrimText(fields.MiddleName);
    edited.Login = access_core::TrimText(fields.Login);
    edited.LK = fields.Key;
    // Nothing is stored until the caller does; a clash is told here so the
    // typing is not lost.
    const std::string clash = access_core::CheckUser(journal_, edited);
    if (!clash.empty()) {
        ui::MessageBox(QString::fromStdString(clash), ui::mkWarning, ui::mbOK);
        return;
    }
    // From here on nothing can fail, so the caller's object gets the fields together, and
    // cancelling at any earlier point leaves it as it was loaded.
    user_->Surname = edited.Surname;
    user_->Name = edited.Name;
    user_->MiddleName = edited.MiddleName;
    user_->Login = edited.Login;
    user_->LK = edited.LK;
    // The password is written for a new user only; for an existing one, user_->Password keeps its
    // value.
    if (isNew)
        user_->Password = access_core::TrimText(fields.Password);
    accept();
}

}  // namespace accesswin
