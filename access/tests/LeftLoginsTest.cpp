// Login records a crash left open are closed at the program's last log line.
#include "access/LeftLogins.h"

#include "JournalTestSupport.h"
#include "journal/SQLiteDatabase.h"

#include "app/Log.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace {

using access_core::LastStampedLine;

// Each case scans back from the end to the last line with a valid stamp. The cut line "06.03.20"
// is shorter than a full stamp, so the line before it answers, as it does for 31 February and for
// hour 25.
TEST(LeftLogins, TheLastStampedLineOfALog) {
    struct Case {
        const char* name;
        // A std::string with a set length is needed for the junk case, whose zero byte would end a
        // plain literal.
        std::string text;
        const char* stamp;
    } const cases[] = {
        {"empty", "", ""},
        {"no stamp", "просто текст\r\nещё\r\n", ""},
        {"one line", "05.03.2026 08:15:02(00000000):Авторизация пользователя - Иванов И.И.\r\n",
         "2026-03-05 08:15:02.000"},
        {"last of several",
         "05.03.2026 08:15:02(00000000):a\r\n05.03.2026 17:40:59(00001500):b\r\n", "2026-03-05 17:40:59.000"},
        {"a message running over lines",
         "05.03.2026 08:15:02(00000000):a\r\n05.03.2026 09:00:00(00000001):Данный тип\r\nНе задан адрес.\r\n",
         "2026-03-05 09:00:00.000"},
        {"a line cut by the crash", "05.03.2026 08:15:02(00000000):a\r\n06.03.20", "2026-03-05 08:15:02.000"},
        {"no line end at all", "05.03.2026 08:15:02(00000000):a", "2026-03-05 08:15:02.000"},
        {"impossible date skipped", "05.03.2026 08:15:02(00000000):a\r\n31.02.2026 10:00:00(00000001):b\r\n",
         "2026-03-05 08:15:02.000"},
        {"impossible time skipped", "05.03.2026 08:15:02(00000000):a\r\n06.03.2026 25:00:00(00000001):b\r\n",
         "2026-03-05 08:15:02.000"},
        {"binary junk", std::string("\0\xFF\n\n\r", 5), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastStampedLine(c.text), c.stamp) << c.name;
}

class LeftLoginsJournal : public journal::test::JournalFixture {
protected:
    // The folder must exist before the tests write logs into it. The user is the first in a new
    // journal, and the rows below refer to it as UserID 1.
    void SetUp() override {
        JournalFixture::SetUp();
        std::filesystem::create_directories(Home + "/LOG");
        db = OpenJournal();
        journal::TUser u;
        u.Surname = "Иванов";
        u.Name = "Иван";
        u.Login = "ivanov";
        u.Password = "1";
        ASSERT_TRUE(db->AddUser(u));
    }
    void Log(const char* name, const std::string& text) {
        journal::test::WriteWholeFile(Home + "/LOG/" + name, text);
    }
    // A null `out` leaves LogOut unset, which is how a record left open by a crash looks. Writing
    // the rows by SQL lets a test choose the times.
    void Row(const char* in, const char* out) {
        if (out)
            db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) VALUES (?, ?, 1)",
                                    {std::string(in), std::string(out)});
        else
            db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, UserID) VALUES (?, 1)", {std::string(in)});
    }
    // Lists the log-out times in order of insertion, with "-" for a record still open.
    std::string LogOuts() {
        auto rows = db->Main()->Query("SELECT IFNULL(LogOut, '-') FROM UserMonitoring ORDER BY ID");
        std::string out;
        for (bool more = rows->First(); more; more = rows->Next())
            out += rows->AsText(0) + ";";
        return out;
    }
    std::unique_ptr<journal::TVoktDataBase> db;
};

// The newest stamp is 11:42:10 in Bdlog.txt: it beats 11:20:00 in System.txt and the line of the
// day before in NetWork.txt, while log.txt has no stamp at all.
TEST_F(LeftLoginsJournal, TheNewestLineAmongTheLogsClosesTheOpenRecord) {
    Log("System.txt", "05.03.2026 08:00:01(00000000):Авторизация пользователя - Иванов И.\r\n"
                      "05.03.2026 11:20:00(00000000):Отсечка продувка в uAloritm\r\n");
    Log("Bdlog.txt", "05.03.2026 11:42:10(00000000):ошибка\r\n");
    Log("NetWork.txt", "04.03.2026 23:00:00(00000000):старое\r\n");
    Log("log.txt", "мусор без даты");
    // The time must be read before the records are closed, because closing them writes a line of
    // its own to System.txt.
    const std::string last = access_core::LastLogLineTime(Home + "/LOG");
    EXPECT_EQ(last, "2026-03-05 11:42:10.000");

    Row("2026-03-04 08:00:00.000", "2026-03-04 17:00:00.000");  // closed: untouched
    Row("2026-03-05 08:00:00.000", nullptr);
    EXPECT_EQ(access_core::CloseLeftLogins(*db, last), 1);
    EXPECT_EQ(LogOuts(), "2026-03-04 17:00:00.000;2026-03-05 11:42:10.000;");
    EXPECT_EQ(access_core::CloseLeftLogins(*db, last), 0) << "nothing left open";
    EXPECT_NE(journal::test::ReadWholeFile(Home + "/LOG/System.txt").find("Незакрытые сеансы"), std::string::npos);

    // The range covers 5 March only, so the record of the day before is not counted.
    auto list = db->ListLogins("05.03.2026", "05.03.2026");
    ASSERT_EQ(list->Count(), 1);
    // From 08:00:00 to 11:42:10 is 3 hours 42 minutes; the seconds are not shown.
    EXPECT_EQ(list->Item(0)->WorkTime(), "3 ч 42 мин");
}

// Both an empty time and one earlier than the log-in must close the record at its log-in, so that
// a session never ends before it began.
TEST_F(LeftLoginsJournal, WithoutALaterLogLineTheRecordClosesAtItsOwnLogIn) {
    // The first folder exists but is empty and the second does not exist; both give an empty time
    // and no error. This comes before any closing, which would create a log line.
    EXPECT_EQ(access_core::LastLogLineTime(Home + "/LOG"), "") << "no logs at all";
    EXPECT_EQ(access_core::LastLogLineTime(Home + "/nowhere"), "");
    Row("2026-03-05 08:00:00.000", nullptr);
    EXPECT_EQ(access_core::CloseLeftLogins(*db, ""), 1);
    Row("2026-03-06 08:00:00.000", nullptr);
    // Only the second record is still open, hence 1. The last line, at 23:00 on 5 March, is
    // earlier than its log-in at 08:00 on 6 March.
    EXPECT_EQ(access_core::CloseLeftLogins(*db, "2026-03-05 23:00:00.000"), 1);
    EXPECT_EQ(LogOuts(), "2026-03-05 08:00:00.000;2026-03-06 08:00:00.000;");
}

}  // namespace
