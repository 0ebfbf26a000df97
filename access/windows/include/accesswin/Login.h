#pragma once
// The log-in dialog and the log-in run: three kinds of log-in (card, name and
// password, administrator). Every rule comes from the access core; the dialog
// shows it and forwards the clicks.
#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace app { class TVoktSettings; }
namespace journal { class TVoktDataBase; class TUserList; }
namespace access_core { class TAuthorization; }

namespace accesswin {

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    TfrmLogin(access_core::TAuthorization& auth, journal::TVoktDataBase& journal, const app::TVoktSettings& settings,
              QWidget* parent = nullptr);
    ~TfrmLogin() override;

    QLabel* Label2 = nullptr;
    QComboBox* cbLoginType = nullptr;
    QLabel* lblLogin = nullptr;
    QLineEdit* tbLogin = nullptr;
    QComboBox* cbLogin = nullptr;
    QLabel* lblPassword = nullptr;
    QLineEdit* tbPassword = nullptr;
    QLabel* lblStatus = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyKind();
    void TryLogin();
    std::string ReadCardKey(bool& stop);
    void EnableButtons();

    access_core::TAuthorization& auth_;
    const app::TVoktSettings& settings_;
    std::unique_ptr<journal::TUserList> users_;
};

// TAuthorization's Login: false when somebody is logged in already or the
// dialog ends without a user. A relogin cannot be cancelled.
bool Login(access_core::TAuthorization& auth, journal::TVoktDataBase& journal, const app::TVoktSettings& settings,
           bool relogin, QWidget* parent = nullptr);

// "Смена пользователя": the current user logs out and someone logs in.
void Relogin(access_core::TAuthorization& auth, journal::TVoktDataBase& journal, const app::TVoktSettings& settings,
             QWidget* parent = nullptr);

}  // namespace accesswin
