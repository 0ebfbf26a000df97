// Users, sign-in by card, login and administrator, login records.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include "platform/Encoding.h"
#include "platform/FileCopy.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace journal::test {
namespace {

// Drives user management through an opened TVoktDataBase: users are added, changed and deleted,
// signed in by login, card or administrator password, and the rows behind this are read back from
// Users and UserMonitoring. AddUser and SignIn wrap the journal's calls, and Monitoring condenses
// the login records to short strings. A sign-in lives as long as the TUser it returns: destroying
// that object closes its login record, so how long a test holds the pointer decides what the table
// contains.
class UsersTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
    }
    int64_t AddUser(const std::string& surname, const std::string& login, const std::string& password,
                    const std::string& card, const std::string& middle = "Петрович") {
        TUser u;
        u.Surname = surname;
        u.Name = "Иван";
        u.MiddleName = middle;
        u.Login = login;
        u.Password = password;
        u.LK = card;
        EXPECT_TRUE(db->AddUser(u));
        // Has to be read directly after the insert, since any later insert on this connection
        // replaces the value.
        return db->Main()->LastInsertId();
    }
    std::unique_ptr<TUser> SignIn(int kind, const std::string& a, const std::string& password = "") {
        TSign sign;
        sign.Kind = kind;
        // The same text fills both Card and Login, and Kind decides which of them counts.
        sign.Card = a;
        sign.Login = a;
        sign.Password = password;
        return db->AuthenticateUser(sign);
    }
    std::vector<std::string> Monitoring() {
        // Each record becomes the user's id and an open flag: "5:1" is a record of user 5 without
        // a LogOut, "5:0" a closed one.
        auto rows = db->Main()->Query("SELECT UserID || ':' || (LogOut IS NULL) FROM UserMonitoring ORDER BY ID");
        std::vector<std::string> out;
        for (bool more = rows->First(); more; more = rows->Next())
            out.push_back(rows->AsText(0));
        return out;
    }
    std::unique_ptr<TVoktDataBase> db;
};

TEST_F(UsersTest, StoredInWindows1251WithHashedPasswords) {
    const int64_t id = AddUser("Сидоров", "сидоров", "пароль", "00AB");
    auto row = db->Main()->QueryWith("SELECT Surname, Login, Password FROM Users WHERE UserID = ?", {id});
    // Main() returns the bytes as stored, in Windows-1251, while ListUsers below gives the same
    // names in UTF-8.
    EXPECT_EQ(row->AsText(0), platform::Utf8ToCp1251("Сидоров"));
    EXPECT_EQ(row->AsText(1), platform::Utf8ToCp1251("сидоров"));
    EXPECT_TRUE(IsPasswordHash(row->AsText(2)));
    EXPECT_EQ(row->AsText(2).find("пароль"), std::string::npos);

    AddUser("Абрамов", "abr", "1", "");
    auto users = db->ListUsers();
    ASSERT_EQ(users->Count(), 2);
    EXPECT_EQ(users->Item(0)->Surname, "Абрамов");  // by surname
    EXPECT_EQ(users->Item(1)->Login, "сидоров");
    EXPECT_EQ(users->Item(1)->LK, "00AB");
    EXPECT_EQ(users->Item(1)->ShortName(), "Сидоров И.П.");
    // An index past the end gives a null pointer instead of failing.
    EXPECT_EQ(users->Item(2), nullptr);
}

TEST_F(UsersTest, SignInByLoginCardAndAdministrator) {
    const int64_t id = AddUser("Сидоров", "сидоров", "пароль", "00AB", "");
    struct Case {
        int Kind;
        const char* Who;
        const char* Password;
        int64_t Expected;  // -1 none, 0 administrator
    };
    // The row with quotes and OR matches nobody as long as login and password are compared as
    // values and do not become part of the statement. An empty card finds nobody, and neither does
    // a Kind outside the three known ones, even with a correct login and password.
    const Case cases[] = {
        {skLogin, "сидоров", "пароль", id},
        {skLogin, "сидоров", "Пароль", -1},
        {skLogin, "сидоров", "", -1},
        {skLogin, "' OR 1=1 --", "x' OR '1'='1", -1},
        {skCard, "00AB", "", id},
        {skCard, "", "", -1},
        {skCard, "FFFF", "", -1},
        {skAdmin, "", "Ruvelo3", 0},
        {skAdmin, "", "ruvelo3", -1},  // case-sensitive
        {7, "сидоров", "пароль", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Who) + "/" + c.Password);
        auto user = SignIn(c.Kind, c.Who, c.Password);
        // A refused sign-in is a null pointer, so the checks on the user's fields have to be
        // skipped.
        if (c.Expected < 0) {
            EXPECT_EQ(user, nullptr);
            continue;
        }
        ASSERT_NE(user, nullptr);
        EXPECT_EQ(user->UserID, c.Expected);
        EXPECT_EQ(user->IsAdmin, c.Expected == 0);
    }
    auto byCard = SignIn(skCard, "00AB");
    EXPECT_EQ(byCard->MiddleName, "");
    EXPECT_EQ(SignIn(skAdmin, "", "Ruvelo3")->ShortName(), "Администратор");
}

TEST_F(UsersTest, PlainTextPasswordsOfOlderJournalsStillMatch) {
    const int64_t id = AddUser("Старый", "old", "x", "");
    // Writes past AddUser, which would hash the password, to get the plain Windows-1251 text of an
    // older journal.
    db->Main()->ExecuteWith("UPDATE Users SET Password = ? WHERE UserID = ?", {platform::Utf8ToCp1251("секрет"), id});
    db->Main()->Execute("UPDATE Settings SET Value = 'admin1' WHERE Field = 'Admin'");
    // The typed password is UTF-8 and the stored one Windows-1251, so they match only after a
    // conversion.
    EXPECT_NE(SignIn(skLogin, "old", "секрет"), nullptr);
    EXPECT_EQ(SignIn(skLogin, "old", "x"), nullptr);
    EXPECT_NE(SignIn(skAdmin, "", "admin1"), nullptr);

    // Only the id and the new password are filled in. The sign-in by login afterwards shows that
    // the empty Login here did not overwrite the stored one.
    TUser changed(id);
    changed.Password = "новый";
    ASSERT_TRUE(db->SetPassword(changed));
    EXPECT_EQ(changed.Password, "");  // not kept in memory
    EXPECT_NE(SignIn(skLogin, "old", "новый"), nullptr);
    EXPECT_EQ(SignIn(skLogin, "old", "секрет"), nullptr);
}

TEST_F(UsersTest, LoginRecordsContinueOrCloseAndFollowTheUser) {
    const int64_t a = AddUser("А", "a", "1", "");
    const int64_t b = AddUser("Б", "b", "1", "");
    const std::string A = std::to_string(a), B = std::to_string(b);
    // The users are kept in variables on purpose: a temporary would be destroyed at once, and the
    // record would read ":0" instead of ":1" in the next check.
    auto first = SignIn(skLogin, "a", "1");
    EXPECT_THAT(Monitoring(), ::testing::ElementsAre(A + ":1"));
    auto again = SignIn(skLogin, "a", "1");  // the same user: the record goes on
    EXPECT_EQ(again->MonitorID, first->MonitorID);
    EXPECT_THAT(Monitoring(), ::testing::ElementsAre(A + ":1"));
    auto other = SignIn(skLogin, "b", "1");  // another user closes it first
    EXPECT_THAT(Monitoring(), ::testing::ElementsAre(A + ":0", B + ":1"));
    auto admin = SignIn(skAdmin, "", "Ruvelo3");  // the administrator leaves no record
    EXPECT_EQ(Monitoring().size(), 2u);
    other.reset();  // signing out closes the record
    EXPECT_THAT(Monitoring(), ::testing::ElementsAre(A + ":0", B + ":0"));

    // Points into the list, which therefore has to stay alive until DeleteUser returns.
    TUser* gone = nullptr;
    auto users = db->ListUsers();
    for (int i = 0; i < users->Count(); ++i)
        if (users->Item(i)->UserID == b)
            gone = users->Item(i);
    ASSERT_TRUE(db->DeleteUser(gone));
    EXPECT_THAT(Monitoring(), ::testing::ElementsAre(A + ":0", B + ":0")) << "a deleted user's records stay";
    EXPECT_FALSE(db->DeleteUser(nullptr));
}

TEST_F(UsersTest, ADeletedUserIsGoneButForTheRecordsAndFreesLoginAndCard) {
    const int64_t a = AddUser("Удалов", "udal", "1", "0112345678ABCD-82");
    AddUser("Остров", "ost", "1", "");
    // Inserted by hand to get a fixed day that ListLogins can be asked for; a real sign-in would
    // not give one.
    db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) VALUES (?, ?, ?)",
                            {std::string("2026-03-05 08:00:00.000"), std::string("2026-03-05 09:00:00.000"), a});
    // Started after the rows above were written, so finding them in the mirror shows that existing
    // content is carried over. The deletion then has to reach both files.
    StartMirror(db);
    auto users = db->ListUsers();
    ASSERT_EQ(users->Count(), 2);
    // The list is ordered by surname, which puts "Остров" at 0 and "Удалов" at 1.
    ASSERT_EQ(users->Item(1)->UserID, a);
    ASSERT_TRUE(db->DeleteUser(users->Item(1)));

    users = db->ListUsers();
    ASSERT_EQ(users->Count(), 1);
    EXPECT_EQ(users->Item(0)->Surname, "Остров");
    EXPECT_EQ(SignIn(skLogin, "udal", "1"), nullptr);
    EXPECT_EQ(SignIn(skCard, "0112345678ABCD-82"), nullptr);
    // Deletion empties the stored password, so an empty typed one would equal it. The deletion
    // mark has to keep the user out.
    EXPECT_EQ(SignIn(skLogin, "udal", ""), nullptr);
    auto logins = db->ListLogins("05.03.2026", "05.03.2026");
    ASSERT_EQ(logins->Count(), 1);
    EXPECT_EQ(logins->Item(0)->User->ShortName(), "Удалов И.П.");
    for (const std::string& path : {JournalPath(), MirrorPath()}) {
        // Expects "1/-/": marked deleted, card NULL, password empty. IFNULL is needed because
        // joining a NULL would make the whole result NULL, and a NULL password would fail the
        // check for the same reason.
        EXPECT_EQ(QueryValue(path, "SELECT Deleted || '/' || IFNULL(LK, '-') || '/' || Password FROM Users "
                                   "WHERE UserID = " + std::to_string(a)),
                  "1/-/")
            << path;
        EXPECT_EQ(QueryValue(path, "SELECT COUNT(*) FROM UserMonitoring"), "1") << path;
    }

    // The login and the card go to a new user, who alone logs in by them.
    const int64_t b = AddUser("Новиков", "udal", "2", "0112345678ABCD-82");
    auto byCard = SignIn(skCard, "0112345678ABCD-82");
    ASSERT_NE(byCard, nullptr);
    EXPECT_EQ(byCard->UserID, b);
    byCard.reset();
    auto byLogin = SignIn(skLogin, "udal", "2");
    ASSERT_NE(byLogin, nullptr);
    EXPECT_EQ(byLogin->UserID, b);
}

TEST_F(UsersTest, ListLoginsOfAPeriod) {
    const int64_t a = AddUser("Иванов", "a", "1", "");
    db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) VALUES (?, ?, ?)",
                            {std::string("2017-03-05 08:00:00.00"), std::string("2017-03-05 09:35:12.12"), a});
    db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) VALUES (?, ?, ?)",
                            {std::string("2017-03-06 10:00:00.00"), std::string("2017-03-06 10:20:00.00"), a});
    db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, UserID) VALUES (?, ?)",
                            {std::string("2017-03-07 10:00:00.00"), a});
    // Both days belong to the period: the record of the 6th at 10:00 is included, the open one of
    // the 7th is not.
    auto list = db->ListLogins("05.03.2017", "06.03.2017");
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->FirstDay, "05.03.2017");
    EXPECT_EQ(list->Item(0)->User->Surname, "Иванов");
    EXPECT_EQ(list->Item(0)->LogInText(), "05.03.2017 08:00");
    // 08:00:00 to 09:35:12 is 95 minutes and 12 seconds. The seconds are dropped, and the hour
    // part is left out when it is zero, as in the next line.
    EXPECT_EQ(list->Item(0)->WorkTime(), "1 ч 35 мин");
    EXPECT_EQ(list->Item(1)->WorkTime(), "20 мин");
    auto open = db->ListLogins("07.03.2017", "07.03.2017");
    ASSERT_EQ(open->Count(), 1);
    // Without a LogOut there is no working time, so both texts stay empty.
    EXPECT_EQ(open->Item(0)->WorkTime(), "");
    EXPECT_EQ(open->Item(0)->LogOutText(), "");
    // A day that does not exist gives an empty list, not an error.
    EXPECT_EQ(db->ListLogins("32.03.2017", "07.03.2017")->Count(), 0);
}

TEST_F(UsersTest, UserChangesGoToTheMirror) {
    StartMirror(db);
    const int64_t id = AddUser("Зеркалов", "z", "1", "");
    // Carries no password, yet the sign-in with "1" below must still work, so UpdateUser has to
    // leave the stored password alone.
    TUser changed(id);
    changed.Surname = "Зеркальный";
    changed.Login = "z";
    ASSERT_TRUE(db->UpdateUser(changed));
    auto user = SignIn(skLogin, "z", "1");
    ASSERT_NE(user, nullptr);
    // Signs out, which fills LogOut. Before this the count of closed records would be 0 in both
    // files.
    user.reset();
    for (const std::string& path : {JournalPath(), MirrorPath()}) {
        EXPECT_EQ(QueryValue(path, "SELECT Surname FROM Users"), platform::Utf8ToCp1251("Зеркальный")) << path;
        EXPECT_EQ(QueryValue(path, "SELECT COUNT(*) FROM UserMonitoring WHERE LogOut IS NOT NULL"), "1") << path;
    }
}

}  // namespace
}  // namespace journal::test
