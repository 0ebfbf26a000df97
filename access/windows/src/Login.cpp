/*
 * Runs the log-in window: the user picks a kind of authentication, gives a name, a password or a
 * card, and the attempt goes to access_core::TAuthorization. ApplyKind adapts the fields to the
 * chosen kind, and TryLogin collects the data, reads a card if needed, builds a sign and closes
 * the window only if SignIn takes it. Each way of leaving without a log-in first asks
 * auth_.Cancel(), which may refuse. Login wraps one complete run of the window, and Relogin logs
 * the current user out before it starts another.
 */
#include "accesswin/Login.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "access/Authorization.h"
#include "access/LoginRules.h"
#include "accesswin/CardWait.h"
#include "app/Settings.h"
#include "journal/Users.h"
#include "journal/VoktDataBase.h"
#include "ui/MessageBox.h"

namespace accesswin {

namespace {

constexpr int FormWidth = 390;

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& at) {
    auto* label = new QLabel(text, parent);
    label->setGeometry(at);
    return label;
}

}  // namespace

TfrmLogin::TfrmLogin(access_core::TAuthorization& auth, journal::TVoktDataBase& journal,
                     const app::TVoktSettings& settings, QWidget* parent)
    : QDialog(parent), auth_(auth), settings_(settings) {
    setObjectName("frmLogin");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    const access_core::TLoginCaption caption = access_core::LoginCaption(settings.EnableRadio);
    setWindowTitle(QString::fromStdString(caption.Caption));

    // The picture band: the product's name on a dark strip.
    auto* band = new QLabel(this);
    band->setGeometry(0, 0, FormWidth, 56);
    band->setStyleSheet("background-color: #1f3f6f;");
    Label2 = new QLabel(QString::fromStdString(caption.Label), this);
    Label2->setObjectName("Label2");
    QFont big = Label2->font();
    big.setPointSize(20);
    big.setBold(true);
    Label2->setFont(big);
    Label2->setStyleSheet("color: white;");
    Label2->adjustSize();
    // Centres the caption in the part of the band right of the first 65 pixels. A label 100 wide
    // and 32 high gets x = (390 - 100 - 65) / 2 + 65 = 177 and y = (56 - 32) / 2 = 12.
    // adjustSize() must come first, as width() and height() are read here.
    Label2->move((FormWidth - Label2->width() - 65) / 2 + 65, (56 - Label2->height()) / 2);

    AddLabel(this, "Проверка подлинности:", QRect(12, 72, 160, 22));
    cbLoginType = new QComboBox(this);
    cbLoginType->setObjectName("cbLoginType");
    cbLoginType->setAccessibleName("Проверка подлинности:");
    // The position in this list is used directly as the kind and compared with journal::skCard and
    // journal::skLogin, so the order of the entries must match those constants.
    cbLoginType->addItems({"Блок авторизации", "Имя/Пароль", "Администратор"});
    cbLoginType->setGeometry(178, 70, 200, 26);

    lblLogin = AddLabel(this, "Имя пользователя:", QRect(12, 108, 160, 22));
    tbLogin = new QLineEdit(this);
    tbLogin->setObjectName("tbLogin");
    tbLogin->setAccessibleName("Имя пользователя:");
    tbLogin->setGeometry(178, 106, 200, 26);
    tbLogin->setMaxLength(64);
    cbLogin = new QComboBox(this);
    cbLogin->setObjectName("cbLogin");
    cbLogin->setAccessibleName("Имя пользователя:");
    // Both name fields lie in the same place; ApplyKind shows one and hides the other.
    cbLogin->setGeometry(tbLogin->geometry());

    lblPassword = AddLabel(this, "Пароль:", QRect(12, 144, 160, 22));
    tbPassword = new QLineEdit(this);
    tbPassword->setObjectName("tbPassword");
    tbPassword->setAccessibleName("Пароль:");
    tbPassword->setEchoMode(QLineEdit::Password);
    tbPassword->setGeometry(178, 142, 200, 26);
    // Nobody types a longer password; a pasted novel is cut here.
    tbPassword->setMaxLength(256);

    lblStatus = AddLabel(this, "Ошибка авторизации", QRect(12, 180, 366, 22));
    lblStatus->setObjectName("lblStatus");
    lblStatus->setStyleSheet("color: red; font-weight: bold;");
    lblStatus->setAlignment(Qt::AlignCenter);
    lblStatus->hide();

    btnOK = new QPushButton("ОК", this);
    btnOK->setObjectName("btnOK");
    btnOK->setGeometry(176, 212, 96, 28);
    btnOK->setDefault(true);
    btnCancel = new QPushButton("Отмена", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(282, 212, 96, 28);
    setFixedSize(FormWidth, 252);

    cbLoginType->setCurrentIndex(journal::skLogin);
    try {
        // If the users cannot be read, the window still opens with an empty name list, and the
        // other kinds can still be chosen.
        users_ = journal.ListUsers();
    } catch (const std::exception&) {
        users_.reset();
    }
    if (users_)
        for (int i = 0; i < users_->Count(); ++i)
            cbLogin->addItem(QString::fromStdString(users_->Item(i)->ShortName()));
    // A combo box makes its first added item current. Setting -1 undoes that, so nobody is
    // preselected, and TryLogin sends an empty login until a name is picked.
    cbLogin->setCurrentIndex(-1);

    connect(cbLoginType, &QComboBox::currentIndexChanged, this, [this] { ApplyKind(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { TryLogin(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (auth_.Cancel())
            reject();
    });
    EnableButtons();
}

TfrmLogin::~TfrmLogin() = default;

void TfrmLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The kind was chosen in the constructor before the signal was connected, so the fields are
    // first adapted to it here.
    ApplyKind();
}

void TfrmLogin::closeEvent(QCloseEvent* event) {
    // The window's close box is "Отмена": refused while a relogin runs.
    if (result() != QDialog::Accepted && !auth_.Cancel()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TfrmLogin::keyPressEvent(QKeyEvent* event) {
    // The base class would reject on Escape without asking auth_, which would get round a refusal.
    if (event->key() == Qt::Key_Escape) {
        if (auth_.Cancel())
            reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmLogin::ApplyKind() {
    const access_core::TLoginControls c = access_core::LoginControls(cbLoginType->currentIndex());
    lblLogin->setEnabled(c.LoginEnabled);
    tbLogin->setEnabled(c.LoginEnabled);
    cbLogin->setEnabled(c.LoginEnabled);
    lblPassword->setEnabled(c.PasswordEnabled);
    tbPassword->setEnabled(c.PasswordEnabled);
    // This text is for display: TryLogin takes the login from users_ and does not read tbLogin.
    tbLogin->setText(QString::fromStdString(c.LoginText));
    tbLogin->setVisible(!c.ShowUserList);
    cbLogin->setVisible(c.ShowUserList);
    if (c.Focus == access_core::lfUserList)
        cbLogin->setFocus();
    else if (c.Focus == access_core::lfPassword)
        tbPassword->setFocus();
    else
        btnOK->setFocus();
}

void TfrmLogin::EnableButtons() {
    btnOK->setEnabled(true);
    // Whether cancelling is allowed depends on auth_, so it is asked again each time the buttons
    // come back.
    btnCancel->setEnabled(auth_.CancelAllowed());
}

// Returns the key, or an empty string in two cases. With stop set, the caller gives up this
// attempt; with stop clear, for example after a cancelled wait, the caller goes on to SignIn with
// an empty key.
std::string TfrmLogin::ReadCardKey(bool& stop) {
    stop = false;
    const access_core::TReaderPort port = access_core::ReaderPort(settings_.ELock);
    if (!port.Ok()) {
        ui::MessageBox(QString::fromStdString(port.Error), ui::mkWarning, ui::mbOK);
        // Without any address the attempt goes on with no key; a wrong one stops here.
        stop = !settings_.ELock.empty();
        return {};
    }
    TeLock reader(port.Port, this);
    std::string key;
    if (!reader.ReadKey(key))
        return {};
    return key;
}

void TfrmLogin::TryLogin() {
    // Both buttons are off during the attempt, because waiting for the reader to start runs an
    // event loop in which this window still gets clicks. Each path that leaves the window open
    // must call EnableButtons again.
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    const int kind = cbLoginType->currentIndex();
    std::string login, key;
    if (kind == journal::skCard) {
        bool stop = false;
        key = ReadCardKey(stop);
        if (stop) {
            EnableButtons();
            return;
        }
    } else if (kind == journal::skLogin && users_ && cbLogin->currentIndex() >= 0 &&
               cbLogin->currentIndex() < users_->Count()) {
        // The combo box was filled in the order of users_, so its index is also the index in that
        // list. Sorting the box alone would pick the wrong user.
        login = users_->Item(cbLogin->currentIndex())->Login;
    }
    const journal::TSign sign = access_core::MakeSign(kind, login, tbPassword->text().toStdString(), key);
    if (auth_.SignIn(sign)) {
        accept();
        return;
    }
    lblStatus->show();
    // A card attempt uses no typed password, so the field and the focus are left alone.
    if (kind != journal::skCard) {
        tbPassword->clear();
        if (kind == journal::skLogin)
            cbLogin->setFocus();
        else
            tbPassword->setFocus();
    }
    EnableButtons();
}

bool Login(access_core::TAuthorization& auth, journal::TVoktDataBase& journal, const app::TVoktSettings& settings,
           bool relogin, QWidget* parent) {
    // If auth refuses to begin, no window is shown.
    if (!auth.BeginLogin(relogin))
        return false;
    TfrmLogin dialog(auth, journal, settings, parent);
    if (dialog.exec() != QDialog::Accepted || !auth.User())
        return false;
    // This is a warning only; the administrator stays logged in and the function still returns
    // true.
    if (auth.User()->IsAdmin && access_core::AdminOnOldPassword(journal))
        ui::MessageBox(access_core::OldAdminPasswordWarning, ui::mkWarning, ui::mbOK);
    return true;
}

void Relogin(access_core::TAuthorization& auth, journal::TVoktDataBase& journal, const app::TVoktSettings& settings,
             QWidget* parent) {
    // The log-out comes before the window, and the result of Login is not passed on, so the caller
    // has to look at auth to learn who is logged in afterwards.
    auth.Logout();
    Login(auth, journal, settings, true, parent);
}

}  // namespace accesswin
