#pragma once
// "Введите новый пароль": a new password typed twice, for a user or for the
// administrator. The check is the access core's (access/UserRules.h).
#include <QDialog>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace accesswin {

class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassword(QWidget* parent = nullptr);

    // The accepted text (trimmed); empty until OK passed.
    const std::string& NewPassword() const { return newPassword_; }

    QLineEdit* edPassword = nullptr;
    QLineEdit* edPassword2 = nullptr;
    QLabel* lblErrorP1 = nullptr;
    QLabel* lblErrorP2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void Check();
    std::string newPassword_;
};

}  // namespace accesswin
