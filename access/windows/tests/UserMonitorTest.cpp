// The activity monitor on a real journal: rows of the chosen days with their
// working time.
#include "DialogTesting.h"
#include "JournalTestSupport.h"

#include "access/Authorization.h"
#include "accesswin/UserMonitor.h"
#include "journal/SQLiteDatabase.h"
#include "journal/Users.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// Opens a new journal with a single user, to whom Row attaches the sessions it writes.
class UserMonitor : public journal::test::JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
        journal::TUser u;
        u.Surname = "Петров";
        u.Name = "Пётр";
        u.Login = "petrov";
        u.Password = "p";
        std::string error;
        // This is the first user of a new journal; Row relies on its id being 1.
        ASSERT_TRUE(access_core::AddUserChecked(*db, u, error)) << error;
    }
    // Writes a session straight into the table. The parameters are passed as strings, so a null
    // `out` goes in as an empty text first and is then turned into NULL, which marks a session
    // without a log-out.
    void Row(const char* in, const char* out) {
        db->Main()->ExecuteWith("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) VALUES (?, ?, 1)",
                                {std::string(in), out ? std::string(out) : std::string()});
        if (!out)
            db->Main()->Execute("UPDATE UserMonitoring SET LogOut = NULL WHERE LogOut = ''");
    }
    std::unique_ptr<journal::TVoktDataBase> db;
};

TEST_F(UserMonitor, RowsOfTheChosenDaysWithTheirWorkingTime) {
    Row("2026-03-02 08:00:00", "2026-03-02 08:45:00");
    Row("2026-03-03 08:00:00", "2026-03-03 10:05:00");
    Row("2026-03-04 08:00:00", nullptr);
    Row("2026-03-09 08:00:00", "2026-03-09 09:00:00");  // outside the range
    accesswin::TfrmUserMonitor dialog(*db, Settings);
    EXPECT_FALSE(dialog.btnPrint->isEnabled()) << "nothing today";
    // Changes the date and leaves the time of day as it was, which does not matter because the
    // window queries whole days.
    dialog.dtpBegin->setDate(QDate(2026, 3, 2));
    dialog.dtpEnd->setDate(QDate(2026, 3, 4));
    dialog.btnPrepare->click();
    // The last day belongs to the range: the session of 4 March at 08:00 is listed, the one of 9
    // March is not.
    ASSERT_EQ(dialog.SG->rowCount(), 3);
    EXPECT_EQ(dialog.SG->item(0, 1)->text(), "Петров П.");
    // Under an hour the hours are left out; from 08:00 to 10:05 is 125 minutes, shown below as 2
    // hours and 5 minutes.
    EXPECT_EQ(dialog.SG->item(0, 4)->text(), "45 мин");
    EXPECT_EQ(dialog.SG->item(1, 4)->text(), "2 ч 5 мин");
    // Without a log-out there is no working time to show, but the row itself is still listed.
    EXPECT_EQ(dialog.SG->item(2, 4)->text(), "");
    EXPECT_TRUE(dialog.btnPrint->isEnabled());
    dialog.show();
    ui::test::SavePicture(dialog, "user-monitor.png");
}

}  // namespace
