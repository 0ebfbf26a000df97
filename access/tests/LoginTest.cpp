// Log-in rules on a real SQLCipher journal in a station folder.
#include "JournalTestSupport.h"

#include "access/Authorization.h"
#include "journal/SQLiteDatabase.h"

#include <gmock/gmock.h>

namespace access_core {
namespace {

using journal::TSign;
using journal::TUser;
using ::testing::HasSubstr;
using ::testing::Not;

// Each test gets its own journal and an authorization working on it. `events` records the
// callbacks in the order they come, so a test can check both their number and their sequence.
class LoginTest : public journal::test::JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
        auth = std::make_unique<TAuthorization>(*db, Settings);
        auth->OnLogin = [this](const TUser& u) { events.push_back("in " + u.ShortName()); };
        auth->OnLogout = [this] { events.push_back("out"); };
    }
    void TearDown() override {
        // The authorization goes first: it works on the journal, and its destruction logs out a
        // user who is still signed in, which writes to that journal.
        auth.reset();
        db.reset();
        JournalFixture::TearDown();
    }
    // Adds a user through the checked path and requires success. The first name is fixed, so short
    // names come out as the surname with "И." and, if given, the middle initial.
    void Add(const std::string& surname, const std::string& login, const std::string& password,
             const std::string& card, const std::string& middle = "") {
        TUser u;
        u.Surname = surname;
        u.Name = "Иван";
        u.MiddleName = middle;
        u.Login = login;
        u.Password = password;
        u.LK = card;
        std::string error;
        ASSERT_TRUE(AddUserChecked(*db, u, error)) << error;
    }
    std::string SystemLog() const { return journal::test::ReadWholeFile(Home + "/LOG/System.txt"); }
    // Counts the login records without a log-out time, as text, because the query returns text.
    std::string OpenRows() {
        return db->Main()->Query("SELECT COUNT(*) FROM UserMonitoring WHERE LogOut IS NULL")->AsText(0);
    }

    std::unique_ptr<journal::TVoktDataBase> db;
    std::unique_ptr<TAuthorization> auth;
    std::vector<std::string> events;
};

// A port is "COM" in either case followed by a positive number and nothing more. An empty setting
// has its own message, apart from the one for a malformed address. The eleven-digit number is
// there because it does not fit an int and must be refused, not wrapped.
TEST(ReaderPortSetting, Table) {
    const std::string notSet = "Данный тип авторизации не доступен.\r\nНе задан адрес блока авторизации.";
    const std::string wrong = "Данный тип авторизации не доступен.\r\nНе корректный адрес блока авторизации.";
    struct Case { std::string eLock; int port; std::string error; };
    const Case cases[] = {
        {"COM3", 3, ""}, {"COM12", 12, ""}, {"com7", 7, ""}, {"", 0, notSet},
        {"COM", 0, wrong}, {"COMx", 0, wrong}, {"COM3a", 0, wrong}, {"COM0", 0, wrong},
        {"COM99999999999", 0, wrong}, {"COM-1", 0, wrong},
    };
    for (const auto& c : cases) {
        const TReaderPort p = ReaderPort(c.eLock);
        EXPECT_EQ(p.Port, c.port) << c.eLock;
        EXPECT_EQ(p.Error, c.error) << c.eLock;
    }
}

// Kind 1 keeps the login and trims the password, kind 2 puts in the fixed administrator login
// whatever was typed, and kind 0 keeps the card alone.
TEST(Sign, EachKindTakesItsFields) {
    EXPECT_EQ(MakeSign(1, "ivanov", "  секрет \t", "").Password, "секрет");
    EXPECT_EQ(MakeSign(1, "ivanov", "x", "").Login, "ivanov");
    EXPECT_EQ(MakeSign(2, "whatever", " Ruvelo3 ", "").Login, "Admin");
    EXPECT_EQ(MakeSign(2, "", " Ruvelo3 ", "").Password, "Ruvelo3");
    const TSign card = MakeSign(0, "ivanov", "x", "01A2B3C4D5E6F7-0C");
    EXPECT_EQ(card.Card, "01A2B3C4D5E6F7-0C");
    EXPECT_TRUE(card.Login.empty());
    EXPECT_TRUE(card.Password.empty());
}

// Follows one card session from start to end: the operator name, the log line, the open record,
// and the record closed again by Logout.
TEST_F(LoginTest, CardLoginSetsOperatorAndOpensOneRecord) {
    Add("Петров", "petrov", "1", "01A2B3C4D5E6F7-0C", "Сергеевич");
    ASSERT_TRUE(auth->BeginLogin(false));
    ASSERT_TRUE(auth->SignIn(MakeSign(0, "", "", "01A2B3C4D5E6F7-0C")));
    EXPECT_EQ(Settings.CurrentOperator, "Петров И.С.");
    EXPECT_THAT(SystemLog(), HasSubstr("Авторизация пользователя - Петров И.С."));
    EXPECT_EQ(OpenRows(), "1");
    // Nobody can begin a login while a user is signed in, whatever the argument.
    EXPECT_FALSE(auth->BeginLogin(true)) << "somebody is logged in";

    auth->Logout();
    EXPECT_EQ(OpenRows(), "0");
    // One callback for each step, in this order, shows that neither the refused BeginLogin nor the
    // log-out raised an extra one.
    EXPECT_EQ(events, (std::vector<std::string>{"in Петров И.С.", "out"}));
}

TEST_F(LoginTest, AdministratorLeavesOperatorAndMonitoringAlone) {
    // A name is set beforehand so that the test can tell "left alone" from "cleared".
    Settings.CurrentOperator = "Сидоров А.";
    ASSERT_TRUE(auth->SignIn(MakeSign(2, "", "Ruvelo3 ", "")));
    EXPECT_TRUE(auth->User()->IsAdmin);
    EXPECT_EQ(Settings.CurrentOperator, "Сидоров А.");
    // The administrator's session is logged in the text log but opens no record in UserMonitoring.
    EXPECT_EQ(OpenRows(), "0");
    EXPECT_THAT(SystemLog(), HasSubstr("Авторизация пользователя - Администратор"));
}

// A new journal starts with the password that counts as old. After a change the old one no longer
// signs in and the new one does.
TEST_F(LoginTest, AdministratorPasswordChangesAndTheOldValueIsNoticed) {
    EXPECT_TRUE(AdminOnOldPassword(*db));
    for (const char* refused : {"", "   ", "\t"})
        EXPECT_EQ(ChangeAdminPassword(*db, refused), "Пароль не может быть пустым.");
    // The quote and the SQL words must be stored as plain text; the sign-in below works only if
    // they come back unchanged.
    EXPECT_EQ(ChangeAdminPassword(*db, "Новый'; DROP TABLE Users; --"), "");
    EXPECT_FALSE(AdminOnOldPassword(*db));
    EXPECT_FALSE(auth->SignIn(MakeSign(2, "", "Ruvelo3", "")));
    // The blanks around the password are trimmed by MakeSign, so it still matches.
    ASSERT_TRUE(auth->SignIn(MakeSign(2, "", " Новый'; DROP TABLE Users; -- ", "")));
    EXPECT_TRUE(auth->User()->IsAdmin);
    // The text is stored as the journal's Windows-1251 bytes: a sign the code
    // page lacks is refused, not stored as '?'.
    EXPECT_NE(ChangeAdminPassword(*db, "пароль✓"), "");
}

// Failed attempts of every kind: no user, the operator unchanged, one log
// line with the kind and what was tried, never the password.
TEST_F(LoginTest, FailedAttemptsAreLoggedWithoutPassword) {
    Add("Петров", "petrov", "верный", "01A2B3C4D5E6F7-0C");
    const std::string huge(10000, 'x');
    struct Case { const char* name; TSign sign; std::string logged; };
    // Each expected text is a part of the log line: the kind of login and the login or card that
    // was tried. The long login is cut to 64 characters with dots after it, and the line break
    // turns into two question marks, so one attempt cannot pass for two log lines.
    const Case cases[] = {
        {"wrong password", MakeSign(1, "petrov", "неверный", ""), "Имя/Пароль, вход \"petrov\""},
        {"no user chosen", MakeSign(1, "", "верный", ""), "Имя/Пароль, вход \"\""},
        {"case matters", MakeSign(1, "petrov", "ВЕРНЫЙ", ""), "Имя/Пароль"},
        {"sql in login", MakeSign(1, "' OR '1'='1", "' OR '1'='1", ""), "вход \"' OR '1'='1\""},
        {"unknown card", MakeSign(0, "", "", "FFFFFFFFFFFFFF-00"), "Блок авторизации, вход \"FFFFFFFFFFFFFF-00\""},
        {"no card read", MakeSign(0, "", "", ""), "Блок авторизации"},
        {"admin wrong", MakeSign(2, "", "ruvelo3", ""), "Администратор, вход \"Admin\""},
        {"admin longer", MakeSign(2, "", "Ruvelo3x", ""), "Администратор"},
        {"huge login", MakeSign(1, huge, huge, ""), "вход \"" + std::string(64, 'x') + "...\""},
        {"line break in login", MakeSign(1, "a\r\nподделка", "тайна-42", ""), "вход \"a??подделка\""},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(auth->SignIn(c.sign)) << c.name;
        EXPECT_EQ(auth->User(), nullptr) << c.name;
        // The log grows from case to case and is read whole each time, so the password check also
        // covers the lines of earlier attempts.
        const std::string log = SystemLog();
        EXPECT_THAT(log, HasSubstr("Ошибка авторизации - ")) << c.name;
        EXPECT_THAT(log, HasSubstr(c.logged)) << c.name;
        // An empty password would be found in any text, and one equal to the login appears there
        // as the login, so neither can be checked this way.
        if (!c.sign.Password.empty() && c.sign.Password != c.sign.Login) {
            EXPECT_THAT(log, Not(HasSubstr(c.sign.Password))) << c.name;
        }
    }
    // The long case was passed over above because its login and password are equal. As the login
    // is cut to 64 characters, a run of 100 must not appear.
    EXPECT_THAT(SystemLog(), Not(HasSubstr(huge.substr(0, 100))));
    EXPECT_TRUE(Settings.CurrentOperator.empty());
    EXPECT_EQ(OpenRows(), "0");
}

// The argument of BeginLogin says whether the login is compulsory: with true, Cancel fails and
// logs nothing. Nobody has signed in, so a second BeginLogin is allowed.
TEST_F(LoginTest, CancelOnlyWhereAllowed) {
    ASSERT_TRUE(auth->BeginLogin(true));
    EXPECT_FALSE(auth->Cancel());
    EXPECT_THAT(SystemLog(), Not(HasSubstr("отмена")));
    ASSERT_TRUE(auth->BeginLogin(false));
    EXPECT_TRUE(auth->Cancel());
    EXPECT_THAT(SystemLog(), HasSubstr("Авторизация пользователя - отмена"));
}

// A change of operator goes through Logout, then a compulsory login that cannot be cancelled.
// Signing in lifts that ban.
TEST_F(LoginTest, ReloginByAnotherUserClosesTheFirstRecord) {
    Add("Петров", "petrov", "1", "");
    Add("Иванов", "ivanov", "2", "");
    ASSERT_TRUE(auth->SignIn(MakeSign(1, "petrov", "1", "")));
    auth->Logout();
    ASSERT_TRUE(auth->BeginLogin(true));
    EXPECT_FALSE(auth->CancelAllowed());
    ASSERT_TRUE(auth->SignIn(MakeSign(1, "ivanov", "2", "")));
    EXPECT_TRUE(auth->CancelAllowed());
    EXPECT_EQ(Settings.CurrentOperator, "Иванов И.");
    // Two users have signed in but only one record is open, so the first user's record was closed.
    EXPECT_EQ(OpenRows(), "1");
    auth.reset();  // the program ends: the user is logged out
    EXPECT_EQ(OpenRows(), "0");
}

// Logins are compared after trimming and cards without regard to letter case. A missing card is no
// clash, so several users may have none.
TEST_F(LoginTest, UsersMayNotShareLoginOrCard) {
    Add("Петров", "petrov", "1", "01A2B3C4D5E6F7-0C");
    struct Case { const char* name; std::string login; std::string card; bool ok; const char* message; };
    // In the card message the first of the two full stops belongs to the short name and the second
    // ends the sentence.
    const Case cases[] = {
        {"same login", "petrov", "", false, "Пользователь с именем \"petrov\" уже есть."},
        {"same login with blanks", " petrov ", "", false, "уже есть"},
        {"same card", "other", "01A2B3C4D5E6F7-0C", false, "Этот ключ уже выдан пользователю Петров И.."},
        {"same card, lower case", "other", "01a2b3c4d5e6f7-0c", false, "ключ уже выдан"},
        {"letter outside the code page", "日本", "", false, "нельзя сохранить"},
        {"both new", "sidorov", "11111111111111-AA", true, ""},
        {"two without cards are fine", "kozlov", "", true, ""},
    };
    for (const auto& c : cases) {
        TUser u;
        u.Surname = "Новый";
        u.Login = c.login;
        u.Password = "p";
        u.LK = c.card;
        std::string error;
        EXPECT_EQ(AddUserChecked(*db, u, error), c.ok) << c.name;
        // An empty expected message matches any text, so for the accepted users only the return
        // value is tested.
        EXPECT_THAT(error, HasSubstr(c.message)) << c.name;
    }
    // Петров and the two accepted users make three; the refused ones left no row behind.
    EXPECT_EQ(db->ListUsers()->Count(), 3);
}

TEST_F(LoginTest, UpdatingKeepsOwnLoginButNotAnothersCard) {
    Add("Петров", "petrov", "1", "01A2B3C4D5E6F7-0C");
    Add("Иванов", "ivanov", "2", "");
    auto users = db->ListUsers();
    // Picks the user by login, so the test does not depend on the order of the list.
    TUser* ivanov = users->Item(0)->Login == "ivanov" ? users->Item(0) : users->Item(1);
    std::string error;
    ivanov->Surname = "Иванов-Второй";
    // The unchanged login is found in the journal, but it belongs to the same user and must not
    // count as a clash.
    EXPECT_TRUE(UpdateUserChecked(*db, *ivanov, error)) << error;
    ivanov->LK = "01A2B3C4D5E6F7-0C";
    // The card belongs to the other user, so the same check that let the new surname through must
    // refuse this change.
    EXPECT_FALSE(UpdateUserChecked(*db, *ivanov, error));
    EXPECT_THAT(error, HasSubstr("ключ уже выдан"));
}

// Long, Cyrillic and quoted names and passwords are stored as typed and
// sign in as typed.
TEST_F(LoginTest, AwkwardTextsRoundTrip) {
    // Each of these texts is 10000 letters, or 20000 bytes in UTF-8, which would show up a limit
    // on length anywhere between the form and the journal.
    std::string longName, longPassword;
    for (int i = 0; i < 10000; ++i) {
        longName += "Ж";
        longPassword += "п";
    }
    struct Case { std::string login; std::string password; };
    const Case cases[] = {
        {"иванов", "пароль"},
        {"o'brien", "\"quoted\" 'pw'"},
        {"x'); DROP TABLE Users; --", "'; DELETE FROM UserMonitoring; --"},
        {longName, longPassword},
    };
    for (const auto& c : cases) {
        TUser u;
        u.Surname = c.login;
        u.Login = c.login;
        u.Password = c.password;
        std::string error;
        ASSERT_TRUE(AddUserChecked(*db, u, error)) << error;
        // Signing in with the same text proves that the login and the password both survived
        // storage; the surname check below does the same for the name.
        ASSERT_TRUE(auth->SignIn(MakeSign(1, c.login, c.password, "")));
        EXPECT_EQ(auth->User()->Surname, c.login);
        auth->Logout();
    }
    // All four users are still listed, so the SQL in the names and passwords was never run.
    EXPECT_EQ(db->ListUsers()->Count(), 4);
}

}  // namespace
}  // namespace access_core
