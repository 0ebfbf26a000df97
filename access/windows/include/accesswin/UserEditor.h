#pragma once
// The user editor: names, login, card key and, for a new user, the password
// typed twice. OK only when the access core's checks pass (red labels for
// empty fields, a message for a login or card another user holds).
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
namespace app { class TVoktSettings; }
namespace journal { class TUser; class TVoktDataBase; }

namespace accesswin {

class TfrmUserEditor : public QDialog {
    Q_OBJECT
public:
    TfrmUserEditor(journal::TVoktDataBase& journal, const app::TVoktSettings& settings, QWidget* parent = nullptr);

    // The user to edit (kept by the caller). An existing user (id > 0) shows
    // no password rows. OK leaves the edited values in it.
    void Load(journal::TUser& user);

    QLineEdit* edSurname = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edMiddleName = nullptr;
    QLineEdit* edKey = nullptr;
    QPushButton* btnGetKey = nullptr;
    QPushButton* btnClearKey = nullptr;
    QLineEdit* edLogin = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edPassword2 = nullptr;
    QLabel* lblSurname = nullptr;
    QLabel* lblName = nullptr;
    QLabel* lblLogin = nullptr;
    QLabel* lblPassword = nullptr;
    QLabel* lblPassword2 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    void ReadKey();
    void Check();

    journal::TVoktDataBase& journal_;
    const app::TVoktSettings& settings_;
    journal::TUser* user_ = nullptr;
    QWidget* keyRow_ = nullptr;
    QWidget* passwordRows_ = nullptr;
};

}  // namespace accesswin
