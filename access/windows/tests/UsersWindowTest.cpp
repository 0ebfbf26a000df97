// The user list, the user editor and the password dialog on a real journal,
// offscreen, as the administrator uses them; the card key read through the
// simulator's reader.
#include "DialogTesting.h"
#include "JournalTestSupport.h"

#include "accesswin/ChangePassword.h"
#include "accesswin/UserEditor.h"
#include "accesswin/Users.h"
#include "journal/SQLiteDatabase.h"
#include "journal/Users.h"
#include "sim/testing/StandSim.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using accesswin::TfrmChangePassword;
using accesswin::TfrmUserEditor;
using accesswin::TfrmUsers;

// Answers every message box that shows while it lives, keeping their texts.
class TBoxAnswer {
public:
    // While it lives, a box that would block the test gets answered; leaving the scope ends that.
    explicit TBoxAnswer(int button = QMessageBox::Yes) {
        // A modal box keeps the click that opened it from returning, so the answer has to come
        // from a timer, which the box's own event loop still serves.
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, button] {
            // Other modal windows fail this cast and are left alone, so an answerer can stay alive
            // while a password dialog is being filled in.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            // The text is taken before the click, because the click closes the box.
            Texts << box->text();
            // A box without the wanted button is still closed: first Ok is tried, then reject(),
            // so a plain notice cannot hang a test that asked for Yes.
            QAbstractButton* b = box->button(QMessageBox::StandardButton(button));
            if (!b)
                b = box->button(QMessageBox::Ok);
            if (b)
                b->click();
            else
                box->reject();
        });
        timer_.start();
    }
    QStringList Texts;

private:
    QTimer timer_;
};

// The windows mark a refused field through its label's style sheet, so finding the word there is
// enough.
bool IsRed(const QLabel* label) {
    return label->styleSheet().contains("red");
}

class UsersWindow : public journal::test::JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
    }
    void TearDown() override {
        // The journal is let go before the base class tears down, the reverse of the order in
        // SetUp.
        db.reset();
        JournalFixture::TearDown();
    }
    // Goes through the journal's own authentication, so it proves what was stored and not just
    // what a window shows. Null means the sign-in was refused; the caller owns a returned user.
    std::unique_ptr<journal::TUser> SignIn(const std::string& login, const std::string& password) {
        journal::TSign sign;
        sign.Kind = journal::skLogin;
        sign.Login = login;
        sign.Password = password;
        return db->AuthenticateUser(sign);
    }
    void Fill(TfrmUserEditor& e, const QString& surname, const QString& name, const QString& login,
              const QString& p1 = {}, const QString& p2 = {}) {
        // Each field is cleared before typing, so one editor can be filled again and again.
        // Passwords left out become empty, while the middle name is not touched.
        for (auto [edit, text] : {std::pair{e.edSurname, surname}, {e.edName, name}, {e.edLogin, login},
                                  {e.edPassword, p1}, {e.edPassword2, p2}}) {
            edit->clear();
            ui::test::TypeText(edit, text);
        }
    }
    // Петров already holds the login "petrov".
    void AddPetrov(const std::string& password) {
        journal::TUser u;
        u.Surname = "Петров";
        u.Name = "Пётр";
        u.Login = "petrov";
        u.Password = password;
        ASSERT_TRUE(db->AddUser(u));
    }
    std::unique_ptr<journal::TVoktDataBase> db;
};

// One user passes through the whole test, so each part relies on the row and the login left by the
// part before it.
TEST_F(UsersWindow, AddEditAndDeleteKeepingTheLoginRecords) {
    TfrmUsers users(*db, Settings);
    users.show();
    EXPECT_EQ(users.SG->rowCount(), 0);
    for (QPushButton* b : {users.btnEdit, users.btnDel, users.btnReset})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();
    EXPECT_TRUE(users.SG->isColumnHidden(3));
    EXPECT_TRUE(users.SG->isColumnHidden(4));

    // The handler is set before the click on btnAdd, since that click does not return until the
    // modal editor has closed.
    ui::test::WhenShown<TfrmUserEditor>([this](TfrmUserEditor* e) {
        EXPECT_EQ(e->windowTitle(), "Добавление нового пользователя");
        EXPECT_FALSE(e->btnOK->isEnabled());
        EXPECT_TRUE(e->edPassword->isVisible());
        EXPECT_FALSE(e->edKey->isVisible()) << "no reader at this station";
        // The blanks around the surname are deliberate: the list must later show it without them.
        Fill(*e, " Иванов ", "Иван", "ivanov", "пароль 1", "пароль 1");
        ui::test::TypeText(e->edMiddleName, "Ильич");
        QTest::mouseClick(e->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(users.btnAdd, Qt::LeftButton);
    ASSERT_EQ(users.SG->rowCount(), 1);
    // The list shows the trimmed surname with the initials of the name and the middle name: "Иван"
    // and "Ильич" give "И.И.".
    EXPECT_EQ(users.SG->item(0, 1)->text(), "Иванов И.И.");
    EXPECT_EQ(users.SG->item(0, 2)->text(), "ivanov");
    EXPECT_TRUE(users.btnEdit->isEnabled());
    auto ivanov = SignIn("ivanov", "пароль 1");
    ASSERT_NE(ivanov, nullptr);
    ivanov.reset();  // one closed login record

    ui::test::WhenShown<TfrmUserEditor>([](TfrmUserEditor* e) {
        EXPECT_EQ(e->windowTitle(), "Редактирование данных пользователя");
        EXPECT_FALSE(e->edPassword->isVisible()) << "an existing user's password is not edited here";
        EXPECT_EQ(e->edSurname->text(), "Иванов");
        e->edSurname->clear();
        ui::test::TypeText(e->edSurname, "Иваненко");
        QTest::mouseClick(e->btnOK, Qt::LeftButton);
    });
    users.SG->selectRow(0);
    QTest::mouseClick(users.btnEdit, Qt::LeftButton);
    EXPECT_EQ(users.SG->item(0, 1)->text(), "Иваненко И.И.");
    EXPECT_NE(SignIn("ivanov", "пароль 1"), nullptr) << "the password stayed";

    {
        // The refusal is tried first and must leave the row in place. The inner scope ends this
        // answerer before the one for Yes starts; with both alive, either could click the box.
        TBoxAnswer no(QMessageBox::No);
        QTest::mouseClick(users.btnDel, Qt::LeftButton);
        EXPECT_EQ(no.Texts, QStringList{"Вы действительно хотите удалить запись пользователя?"});
        EXPECT_EQ(users.SG->rowCount(), 1);
    }
    TBoxAnswer yes;
    QTest::mouseClick(users.btnDel, Qt::LeftButton);
    EXPECT_EQ(users.SG->rowCount(), 0);
    EXPECT_FALSE(users.btnDel->isEnabled());
    EXPECT_EQ(SignIn("ivanov", "пароль 1"), nullptr);
    // Two sign-ins succeeded, one before and one after the edit. The refused one just above adds
    // no row, and deleting the user removes none, so the count is 2.
    EXPECT_EQ(db->Main()->Query("SELECT COUNT(*) FROM UserMonitoring")->AsInteger(0), 2)
        << "both log-ins are still on record";
}

TEST_F(UsersWindow, EditorRefusesWhatCannotBeStored) {
    AddPetrov("1");

    journal::TUser user;
    // The editor is shown without blocking, so the test can press OK repeatedly and look at the
    // same window after each refusal.
    TfrmUserEditor e(*db, Settings);
    e.Load(user);
    e.show();

    Fill(e, "Сидоров", "Сидор", "sidorov", "один", "два");
    QTest::mouseClick(e.btnOK, Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(IsRed(e.lblPassword));
    EXPECT_TRUE(IsRed(e.lblPassword2));

    // The form is still refused, but the red left by the previous mismatch must be gone.
    Fill(e, "Сидоров", "Сидор", "sidorov", "один", "");
    QTest::mouseClick(e.btnOK, Qt::LeftButton);
    EXPECT_TRUE(e.isVisible()) << "one password empty";
    EXPECT_FALSE(IsRed(e.lblPassword));

    // A surname of one blank counts as empty. The login is filled in, so its label must stay
    // unmarked: each field is judged by itself.
    Fill(e, " ", "", "sidorov", "один", "один");
    QTest::mouseClick(e.btnOK, Qt::LeftButton);
    EXPECT_TRUE(e.isVisible());
    EXPECT_TRUE(IsRed(e.lblSurname));
    EXPECT_TRUE(IsRed(e.lblName));
    EXPECT_FALSE(IsRed(e.lblLogin));

    {
        TBoxAnswer ok(QMessageBox::Ok);
        // All the fields are filled and the passwords agree, so the login already held by another
        // user is the one reason left to refuse. The message must name it.
        Fill(e, "Сидоров", "Сидор", "petrov", "один", "один");
        QTest::mouseClick(e.btnOK, Qt::LeftButton);
        EXPECT_TRUE(e.isVisible());
        ASSERT_EQ(ok.Texts.size(), 1);
        EXPECT_TRUE(ok.Texts[0].contains("petrov")) << ok.Texts[0].toStdString();

        // The login is free again, which leaves the "ć" of the surname as the cause. The answerer
        // keeps adding to its list, so this message is the second.
        Fill(e, "Sidorović", "Сидор", "sidorov", "один", "один");
        QTest::mouseClick(e.btnOK, Qt::LeftButton);
        EXPECT_TRUE(e.isVisible());
        ASSERT_EQ(ok.Texts.size(), 2);
        EXPECT_EQ(ok.Texts[1], "Текст содержит знаки, которые нельзя сохранить в журнале.");
    }
    EXPECT_EQ(user.Surname, "") << "nothing taken while refused";

    // The two entries differ as typed, " один" and "один ", yet must be accepted: they are
    // compared after trimming, and the trimmed form reaches the user.
    Fill(e, "Сидоров", "Сидор", "sidorov", " один", "один ");
    QTest::mouseClick(e.btnOK, Qt::LeftButton);
    EXPECT_EQ(e.result(), QDialog::Accepted);
    EXPECT_EQ(user.Login, "sidorov");
    EXPECT_EQ(user.Password, "один");
}

TEST_F(UsersWindow, PasswordResetRefusesEmptyAndDifferentThenTakesTheNewOne) {
    // The old password is known, so the test can show both that it stops working and that the new
    // one starts to.
    AddPetrov("старый");
    TfrmUsers users(*db, Settings);
    users.show();

    TBoxAnswer yes;
    ui::test::WhenShown<TfrmChangePassword>([](TfrmChangePassword* d) {
        EXPECT_EQ(d->windowTitle(), "Введите новый пароль");
        // Three attempts run in one dialog: empty, different, equal. It must stay open after the
        // first two; the third closes it and lets the click on btnReset return.
        QTest::mouseClick(d->btnOK, Qt::LeftButton);  // both empty
        EXPECT_TRUE(d->lblErrorP1->isVisible());
        EXPECT_EQ(d->lblErrorP1->toolTip(), "Поле обязательно для заполнения");
        EXPECT_TRUE(d->isVisible());
        ui::test::TypeText(d->edPassword, "новый");
        ui::test::TypeText(d->edPassword2, "новый2");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
        EXPECT_TRUE(d->lblErrorP2->isVisible());
        EXPECT_EQ(d->lblErrorP2->toolTip(), "Пароли должны совпадать.");
        // Only the repeat is retyped; the first field still holds "новый" from the attempt before.
        d->edPassword2->clear();
        ui::test::TypeText(d->edPassword2, "новый");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    // No row is selected first: with a single user listed, the reset must apply to that user
    // without it.
    QTest::mouseClick(users.btnReset, Qt::LeftButton);
    EXPECT_EQ(yes.Texts, QStringList{"Вы действительно хотите изменить пароль пользователя?"});
    EXPECT_EQ(SignIn("petrov", "старый"), nullptr);
    EXPECT_NE(SignIn("petrov", "новый"), nullptr);

    // The same dialog class serves the administrator's password, told apart here by its title.
    ui::test::WhenShown<TfrmChangePassword>([](TfrmChangePassword* d) {
        EXPECT_EQ(d->windowTitle(), "Новый пароль администратора");
        ui::test::TypeText(d->edPassword, "Админ-2026");
        ui::test::TypeText(d->edPassword2, "Админ-2026");
        QTest::mouseClick(d->btnOK, Qt::LeftButton);
    });
    QTest::mouseClick(users.btnAdminPassword, Qt::LeftButton);
    EXPECT_TRUE(db->AdminPasswordIs("Админ-2026"));
    EXPECT_FALSE(db->AdminPasswordIs("Ruvelo3"));
    ui::test::SavePicture(users, "users.png");
}

TEST_F(UsersWindow, ACardIsReadIntoTheEditorThroughTheStationsReader) {
    // Declared before the simulator, so the folder outlives it: locals are destroyed in reverse
    // order.
    sim::testing::TTempDir station;
    sim::testing::WriteStationConfig(station.Path(), "[VOKT]\nELock=COM5\n"
                                                     "[Controler0]\nComPort=1\nAdress=10\n5Channel=1\n"
                                                     "[Controler0_Channel0]\nAdr=1\n");
    sim::testing::TStandSim standsim(station.Path());
    ::setenv("OVIT_COM_DIR", standsim.PortsDir().c_str(), 1);
    // The program must look for the reader on the same port that the simulated station gives it,
    // COM5. With a reader configured the key field appears, unlike in the first test.
    Configure("ELock=COM5\r\n");
    ASSERT_EQ(standsim.Control("card present 0112345678ABCD"), "ok");

    // This user is never added to the journal; the test follows the object alone, which the editor
    // fills when OK is accepted.
    journal::TUser user(7);
    user.Surname = "Петров";
    user.Name = "Пётр";
    user.Login = "petrov";
    TfrmUserEditor e(*db, Settings);
    e.Load(user);
    e.show();
    EXPECT_TRUE(e.edKey->isVisible());
    EXPECT_TRUE(e.btnGetKey->isEnabled());
    QTest::mouseClick(e.btnGetKey, Qt::LeftButton);
    // The simulator was given the fourteen digits alone, so the "-82" is added on the way to the
    // field. The same full text must end up in LK.
    EXPECT_EQ(e.edKey->text(), "0112345678ABCD-82");
    EXPECT_TRUE(e.btnOK->isEnabled());
    ui::test::SavePicture(e, "user-editor.png");
    QTest::mouseClick(e.btnOK, Qt::LeftButton);
    EXPECT_EQ(user.LK, "0112345678ABCD-82");

    TfrmUserEditor bad(*db, Settings);
    // The setting changes after the editor is built but before Load, so the editor must not rely
    // on what it could have read in its constructor.
    Configure("ELock=COMx\r\n");
    bad.Load(user);
    bad.show();
    // "COMx" names no port number, so the click brings up a message box, which needs an answerer
    // before it opens.
    TBoxAnswer ok(QMessageBox::Ok);
    QTest::mouseClick(bad.btnGetKey, Qt::LeftButton);
    EXPECT_EQ(ok.Texts, QStringList{"Данный тип авторизации не доступен.\r\nНе корректный адрес блока авторизации."});
    ::unsetenv("OVIT_COM_DIR");
}

}  // namespace
