// The log-in dialog on a real journal, offscreen, as the operator uses it.
#include "DialogTesting.h"
#include "JournalTestSupport.h"

#include "access/Authorization.h"
#include "accesswin/Login.h"
#include "journal/Users.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Provides a fresh journal with one user, and the authorization object that the dialog shares with
// the test, so the outcome can be read from auth->User().
class LoginWindow : public journal::test::JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
        journal::TUser u;
        u.Surname = "Петров";
        u.Name = "Пётр";
        u.Login = "petrov";
        // The quotation marks check that the password passes unchanged through storing and
        // comparing.
        u.Password = "верный \"пароль\"";
        std::string error;
        ASSERT_TRUE(access_core::AddUserChecked(*db, u, error)) << error;
        auth = std::make_unique<access_core::TAuthorization>(*db, Settings);
    }
    void TearDown() override {
        // auth was built on the journal and is therefore released before it; the base fixture is
        // torn down last.
        auth.reset();
        db.reset();
        JournalFixture::TearDown();
    }
    std::unique_ptr<accesswin::TfrmLogin> Open(bool relogin) {
        // The log-in has to be begun before the dialog is built on auth. EXPECT is used because
        // ASSERT returns without a value and does not compile in a function that returns one.
        EXPECT_TRUE(auth->BeginLogin(relogin));
        auto dialog = std::make_unique<accesswin::TfrmLogin>(*auth, *db, Settings);
        dialog->show();
        return dialog;
    }

    std::unique_ptr<journal::TVoktDataBase> db;
    std::unique_ptr<access_core::TAuthorization> auth;
};

TEST_F(LoginWindow, WrongPasswordStaysAndTheRightOneLogsIn) {
    auto dialog = Open(false);
    EXPECT_EQ(dialog->cbLoginType->currentText(), "Имя/Пароль");
    // Users are offered by their short name, surname and initial, not by the login "petrov".
    EXPECT_EQ(ui::test::ComboTexts(*dialog->cbLogin), QStringList{"Петров П."});
    EXPECT_TRUE(dialog->cbLogin->isVisible());
    EXPECT_FALSE(dialog->lblStatus->isVisible());
    dialog->cbLogin->setCurrentIndex(0);

    // Text with quotes and SQL words has to be treated as an ordinary wrong password.
    dialog->tbPassword->setText("неверный' OR '1'='1");
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialog->lblStatus->isVisible());
    // After a failure the password field is emptied but the dialog stays usable, so the next
    // attempt starts clean on the same window.
    EXPECT_TRUE(dialog->tbPassword->text().isEmpty());
    ui::test::SavePicture(*dialog, "login-failed.png");
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
    EXPECT_EQ(auth->User(), nullptr);

    // The typed text is trimmed: a blank after the password still passes.
    dialog->tbPassword->setText("верный \"пароль\" ");
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_NE(auth->User(), nullptr);
    // A successful log-in also records the operator's short name in the settings.
    EXPECT_EQ(Settings.CurrentOperator, "Петров П.");
}

TEST_F(LoginWindow, NoUserChosenFails) {
    auto dialog = Open(false);
    // The password is right, so the failure can come only from the missing choice of a user.
    dialog->tbPassword->setText("верный \"пароль\"");
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_TRUE(dialog->lblStatus->isVisible());
    EXPECT_EQ(auth->User(), nullptr);
}

TEST_F(LoginWindow, TheKindDecidesTheControls) {
    auto dialog = Open(false);
    // The constant is used directly as the index in the box, so the order of the box entries must
    // match the values of the enumeration.
    dialog->cbLoginType->setCurrentIndex(journal::skAdmin);
    EXPECT_TRUE(dialog->tbLogin->isVisible());
    EXPECT_FALSE(dialog->tbLogin->isEnabled());
    EXPECT_EQ(dialog->tbLogin->text(), "Admin");
    EXPECT_FALSE(dialog->cbLogin->isVisible());
    EXPECT_TRUE(dialog->tbPassword->isEnabled());
    // Switching on from the administrator must also clear the "Admin" left in the login field, not
    // just disable the password.
    dialog->cbLoginType->setCurrentIndex(journal::skCard);
    EXPECT_FALSE(dialog->tbPassword->isEnabled());
    EXPECT_TRUE(dialog->tbLogin->text().isEmpty());
}

TEST_F(LoginWindow, TheFirstLogInMayBeCancelledARelogInMayNot) {
    {
        // The inner block destroys the first dialog before the log-in is begun again with the same
        // auth.
        auto dialog = Open(false);
        EXPECT_TRUE(dialog->btnCancel->isEnabled());
        QTest::mouseClick(dialog->btnCancel, Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_FALSE(dialog->isVisible());
    }
    auto dialog = Open(true);
    EXPECT_FALSE(dialog->btnCancel->isEnabled());
    // Closing the window and pressing Escape reach a dialog by different routes, so both are
    // tried; after a relogin has begun, neither may hide it.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(LoginWindow, AnUnusableReaderAddressIsSaidAndTheButtonsStay) {
    // Done before Open, so that the dialog is built with these settings. "COMx" contains no port
    // number.
    Configure("SignIn=1\nELock=COMx\n");
    auto dialog = Open(false);
    dialog->cbLoginType->setCurrentIndex(journal::skCard);
    QString said;
    // Has to be arranged before the click: the box is modal, and the click does not return until
    // someone answers it.
    ui::test::WhenShown<QMessageBox>([&said](QMessageBox* box) {
        said = box->text();
        box->accept();
    });
    QTest::mouseClick(dialog->btnOK, Qt::LeftButton);
    EXPECT_EQ(said, "Данный тип авторизации не доступен.\r\nНе корректный адрес блока авторизации.");
    // A wrong setting is not a failed log-in, so the message box appears and the status label
    // stays hidden.
    EXPECT_FALSE(dialog->lblStatus->isVisible());
    EXPECT_TRUE(dialog->btnOK->isEnabled());
    EXPECT_TRUE(dialog->btnCancel->isEnabled());
}

}  // namespace
