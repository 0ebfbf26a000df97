// Creation of new journals and upgrades of journals of every older version.
#include "JournalTestSupport.h"

#include <functional>

#include "journal/Passwords.h"
#include "journal/SQLiteDatabase.h"
#include "journal/Schema.h"

#include <gmock/gmock.h>

namespace journal::test {
namespace {

using ::testing::HasSubstr;

// Builds journals on disk at schema versions 1 to 7, runs TCreatorDB or TUpdaterDB on them and
// compares what SQLite then holds with the text of the schema functions. BuildVersion supplies the
// starting state, the fixture's Upgrade and Version drive the updater, and MasterSql and
// WholeMaster read sqlite_master for one object or for the whole schema. The tests share one
// connection member, db, so a test that loops over cases closes it, removes the file and opens it
// again before each build.
std::string MasterSql(TSQLiteDatabase& db, const std::string& name) {
    auto rows = db.QueryWith("SELECT sql FROM sqlite_master WHERE name = ?", {name});
    // A name that is not in the schema gives an empty string, which the empty() checks below take
    // as "does not exist".
    return rows->First() ? rows->AsText(0) : std::string();
}

std::string WholeMaster(TSQLiteDatabase& db) {
    // The order by name makes two snapshots comparable as plain strings. Automatic indexes have a
    // NULL sql, and without ifnull that NULL would swallow the type and name joined to it.
    auto rows = db.Query("SELECT type || name || ifnull(sql, '') FROM sqlite_master ORDER BY name");
    std::string all;
    for (bool more = rows->First(); more; more = rows->Next())
        all += rows->AsText(0) + "\n";
    return all;
}

// sqlite_master keeps a CREATE statement as written, without its ";".
std::string AsStored(std::string sql) {
    // The empty test comes first because back() on an empty string is undefined. Text without a
    // final ";" passes through unchanged.
    if (!sql.empty() && sql.back() == ';')
        sql.pop_back();
    return sql;
}

// A journal as the program of version `v` left it, with one certificate.
void BuildVersion(TSQLiteDatabase& db, int v) {
    // The creator produces version 1, so later versions are stacked on it: v = 5 runs the blocks
    // for 2, 3, 4 and 5 and skips those for 6 and 7.
    TCreatorDB(&db).Execute();
    db.Execute("INSERT INTO VU45 (TrainNumber, DatePresentTrain) VALUES ('2001', '2017-03-05')");
    if (v >= 2)
        db.Execute(CreateCommentsSql());
    if (v >= 3) {
        // This Users table has no Deleted column, so even v = 7 gives a journal without the user
        // mark. Tests that need a fully current schema run the updater once after building.
        db.Execute(CreateUsersSql());
        db.Execute(CreateUserMonitoringSql());
        db.Execute("INSERT INTO Settings VALUES ('Admin', 'старый')");
    }
    if (v >= 4)
        db.Execute("ALTER TABLE [VU45] ADD COLUMN [MiddleVagon5] TEXT");
    if (v >= 5) {
        db.Execute("ALTER TABLE [VU45] ADD COLUMN [BeginInspector] TEXT");
        db.Execute("ALTER TABLE [VU45] ADD COLUMN [EndInspector] TEXT");
    }
    if (v >= 6)
        db.Execute("ALTER TABLE [VU45] ADD COLUMN [Deleted] BOOL NOT NULL CHECK ([Deleted] IN (0,1)) DEFAULT(0)");
    if (v >= 7)
        db.Execute(CreateDateIndexSql());
    // Replaces the version the creator wrote. Without this the updater would read 1 and repeat
    // steps whose columns and tables are already there.
    db.ExecuteWith("UPDATE Settings SET Value = ? WHERE Field = 'Version'", {std::to_string(v)});
}

// Holds a bare TSQLiteDatabase instead of an opened journal, so each test decides itself when
// creation and upgrade run.
class SchemaTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db.Open(JournalPath(), true);
    }
    void Upgrade() {
        // The callback supplies the administrator's password for journals that have none yet.
        // Execute reports failure by throwing, while the Upgrade method of TUpdaterDB returns a
        // TUpgradeResult.
        TUpdaterDB(&db, JournalVersion, [] { return HashPassword("Ruvelo3", MinimumCost()); }).Execute();
    }
    // Only reads, so no password callback is passed. An unreadable version comes back as -1.
    int Version() { return TUpdaterDB(&db, JournalVersion, {}).ReadVersion(); }
    TSQLiteDatabase db;
};

TEST_F(SchemaTest, CreationStatementsReadBackExactly) {
    TCreatorDB(&db).Execute();
    EXPECT_EQ(Version(), 1);
    EXPECT_EQ(MasterSql(db, "VU45"), AsStored(CreateVU45Sql()));
    EXPECT_EQ(MasterSql(db, "VU45PressTable"), AsStored(CreateVU45PressTableSql()));
    EXPECT_EQ(MasterSql(db, "Settings"), AsStored(CreateSettingsSql()));
    // Both ends are spelled out, line breaks and tabs included, because comparing the function
    // with its own stored output would pass for any valid text.
    EXPECT_THAT(CreateVU45Sql(), ::testing::StartsWith("CREATE TABLE [VU45] (\r\n\t[ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,\r\n\t[MiddleVagon1] TEXT,\r\n"));
    EXPECT_THAT(CreateVU45Sql(), ::testing::EndsWith(",\r\n\t[MiEnd] BLOB\r\n);"));
    // The creator stops at version 1, so the remaining objects can be compared only after an
    // upgrade has made them.
    Upgrade();
    EXPECT_EQ(MasterSql(db, "Comments"), AsStored(CreateCommentsSql()));
    // Users as every journal stores it, with the deletion mark added by ALTER.
    const std::string users = AsStored(CreateUsersSql());
    // SQLite adds a column by editing the stored statement before its closing parenthesis. The
    // last character is cut off, the column appended, and of the final "))" the first closes
    // DEFAULT and the second the table.
    EXPECT_EQ(MasterSql(db, "Users"), users.substr(0, users.size() - 1) +
                                          ", [Deleted] BOOL NOT NULL CHECK ([Deleted] IN (0,1)) DEFAULT(0))");
    EXPECT_EQ(MasterSql(db, "UserMonitoring"), AsStored(CreateUserMonitoringSql()));
    // Compared without AsStored, so CreateDateIndexSql has to return its text without a final ";".
    EXPECT_EQ(MasterSql(db, "idx_DatePresentTrain"), CreateDateIndexSql());
}

TEST_F(SchemaTest, EveryOlderVersionReachesTheWholeFieldSet) {
    for (int v = 1; v <= 7; ++v) {
        SCOPED_TRACE("version " + std::to_string(v));
        // Windows does not delete an open file, so the connection is closed first. The creator
        // needs an empty file, as its CREATE TABLE fails on a table that exists.
        db.Close();
        std::remove(JournalPath().c_str());
        db.Open(JournalPath(), true);
        BuildVersion(db, v);
        Upgrade();
        EXPECT_EQ(Version(), 7);
        for (const std::string& name : VU45FieldNames())
            EXPECT_TRUE(ColumnExists(db, "VU45", name)) << name;
        EXPECT_TRUE(ColumnExists(db, "VU45", "Deleted"));
        EXPECT_FALSE(MasterSql(db, "idx_DatePresentTrain").empty());
        EXPECT_FALSE(MasterSql(db, "idx_VU45PressTable_VU45ID").empty());
        // BuildVersion makes no index on Comments at any version, so for v = 7 this holds only if
        // the updater also completes a journal already at the target version.
        EXPECT_FALSE(MasterSql(db, "idx_Comments_VU45_ID").empty());
        EXPECT_FALSE(MasterSql(db, "idx_VU45_DayList").empty());
        for (const char* table : {"Comments", "Users", "UserMonitoring"})
            EXPECT_FALSE(MasterSql(db, table).empty()) << table;
        EXPECT_EQ(db.Query("SELECT TrainNumber FROM VU45")->AsText(0), "2001");
        const std::string admin = db.Query("SELECT Value FROM Settings WHERE Field = 'Admin'")->AsText(0);
        // Below version 3 there is no Admin row yet, so the hash from the callback gets stored and
        // is checked by matching, not as text.
        if (v < 3)
            EXPECT_TRUE(PasswordMatches(admin, "Ruvelo3"));
        else
            EXPECT_EQ(admin, "старый");  // a journal's own password is never replaced
        // A second Admin row could hide behind the value check above, which reads a single row.
        EXPECT_EQ(db.Query("SELECT COUNT(*) FROM Settings WHERE Field = 'Admin'")->AsInteger(0), 1);
    }
}

TEST_F(SchemaTest, AFailedStepRollsBackEveryStep) {
    struct Case {
        int Version;
        // Takes a name that a later upgrade step creates, which makes that step fail.
        const char* Sabotage;
        const char* LogPrefix;
    };
    // The starting versions leave work to undo: from version 4, in version order, both inspector
    // columns and Deleted come before the date index that fails.
    const Case cases[] = {
        // the fifth wagon's column is added without an existence test
        {3, "ALTER TABLE [VU45] ADD COLUMN [MiddleVagon5] TEXT", "[AlterTable_AddMiddleVagon5] - "},
        {4, "CREATE INDEX [idx_DatePresentTrain] ON [VU45] ([TrainNumber])", "[CreateIndex_VU45] - "},
        {1, "CREATE TABLE [Users] (x)", "[CreateTable_Users] - "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LogPrefix);
        db.Close();
        std::remove(JournalPath().c_str());
        db.Open(JournalPath(), true);
        BuildVersion(db, c.Version);
        db.Execute(c.Sabotage);
        // Taken after the sabotage, which therefore has to survive the rollback too.
        const std::string before = WholeMaster(db);
        EXPECT_THROW(Upgrade(), EVoktUpdateDataBaseException);
        // SQLite does not nest BEGIN, so a transaction left open would make the next one on this
        // connection fail.
        EXPECT_FALSE(db.IsTransactionOpen());
        EXPECT_EQ(WholeMaster(db), before);
        // The version is a row, not part of the schema, so the snapshot comparison says nothing
        // about it.
        EXPECT_EQ(Version(), c.Version);
        EXPECT_THAT(BaseLog(), HasSubstr(c.LogPrefix));
        EXPECT_THAT(BaseLog(), HasSubstr("Не удалось обновить базу данных."));
    }
}

TEST_F(SchemaTest, UnreadableVersionFailsWithItsReason) {
    for (const char* breakIt : {"UPDATE Settings SET Value = 'семь' WHERE Field = 'Version'",
                                "UPDATE Settings SET Value = '' WHERE Field = 'Version'",
                                "DROP TABLE Settings"}) {
        SCOPED_TRACE(breakIt);
        db.Close();
        std::remove(JournalPath().c_str());
        db.Open(JournalPath(), true);
        BuildVersion(db, 4);
        db.Execute(breakIt);
        EXPECT_THROW(Upgrade(), EVoktUpdateDataBaseException);
        EXPECT_THAT(BaseLog(), HasSubstr("Не удалось считать версию БД."));
        // Version 4 has no Deleted column yet. Its absence shows that the upgrade stopped before
        // changing the table.
        EXPECT_FALSE(ColumnExists(db, "VU45", "Deleted"));
    }
}

TEST_F(SchemaTest, VersionAboveTargetIsRewrittenAndNothingElse) {
    BuildVersion(db, 7);
    // Brings in what BuildVersion leaves out, so that the second upgrade has nothing but the
    // version number to write.
    Upgrade();
    db.Execute("UPDATE Settings SET Value = '9' WHERE Field = 'Version'");
    const std::string before = WholeMaster(db);
    Upgrade();
    EXPECT_EQ(Version(), 7);
    EXPECT_EQ(WholeMaster(db), before);
}

// What the upgrade reports: nothing to do, done, a newer journal set back,
// or a failure that changed nothing.
TEST_F(SchemaTest, UpgradeTellsWhatItFoundAndDid) {
    struct Case {
        const char* Name;
        // Puts an empty database into the case's starting state.
        std::function<void(TSQLiteDatabase&)> Build;
        TUpgradeResult Expected;
        // The version read afterwards, -1 where there is no Settings table to read it from.
        int VersionAfter;
    };
    // "current" and "newer" run the updater once while building, because a journal straight from
    // BuildVersion(d, 7) still lacks the user mark and would not count as current.
    const Case cases[] = {
        {"current", [](TSQLiteDatabase& d) { BuildVersion(d, 7); TUpdaterDB(&d, JournalVersion, {}).Execute(); },
         TUpgradeResult::Current, 7},
        {"older", [](TSQLiteDatabase& d) { BuildVersion(d, 4); }, TUpgradeResult::Upgraded, 7},
        {"newer",
         [](TSQLiteDatabase& d) {
             BuildVersion(d, 7);
             TUpdaterDB(&d, JournalVersion, {}).Execute();
             d.Execute("UPDATE Settings SET Value = '9' WHERE Field = 'Version'");
         },
         TUpgradeResult::Newer, 7},
        {"failed",
         [](TSQLiteDatabase& d) {
             BuildVersion(d, 3);
             d.Execute("ALTER TABLE [VU45] ADD COLUMN [MiddleVagon5] TEXT");
         },
         TUpgradeResult::Failed, 3},
        {"unreadable", [](TSQLiteDatabase& d) { d.Execute("CREATE TABLE x (a)"); }, TUpgradeResult::Failed, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        db.Close();
        std::remove(JournalPath().c_str());
        db.Open(JournalPath(), true);
        c.Build(db);
        const std::string before = WholeMaster(db);
        const TUpgradeResult result =
            TUpdaterDB(&db, JournalVersion, [] { return HashPassword("Ruvelo3", MinimumCost()); }).Upgrade();
        EXPECT_EQ(int(result), int(c.Expected));
        EXPECT_EQ(Version(), c.VersionAfter);
        EXPECT_FALSE(db.IsTransactionOpen());
        // "older" is left out because its schema has to change.
        if (c.Expected == TUpgradeResult::Current || c.Expected == TUpgradeResult::Failed) {
            EXPECT_EQ(WholeMaster(db), before);
        }
    }
}

TEST_F(SchemaTest, VersionFiveWithDeletedSkipsItsAlterButGetsTheIndex) {
    BuildVersion(db, 5);
    // The version stays 5, so the step for 6 meets a column that already exists. It has to test
    // for it, as a second ADD COLUMN would fail and roll back the index as well.
    db.Execute("ALTER TABLE [VU45] ADD COLUMN [Deleted] BOOL NOT NULL CHECK ([Deleted] IN (0,1)) DEFAULT(0)");
    Upgrade();
    EXPECT_EQ(Version(), 7);
    EXPECT_FALSE(MasterSql(db, "idx_DatePresentTrain").empty());
}

TEST_F(SchemaTest, CreationFailuresLeaveNothing) {
    EXPECT_THROW(TCreatorDB(nullptr).Execute(), EVoktCreateDataBaseException);
    EXPECT_THAT(BaseLog(), HasSubstr("FDataBase is nil."));
    // Occupies one of the creator's table names. VU45 must then be missing as well, so the
    // creation is undone as a whole.
    db.Execute("CREATE TABLE [Settings] (x)");
    try {
        TCreatorDB(&db).Execute();
        // Reached only when nothing was thrown. The catch form is used because the message text is
        // checked too.
        ADD_FAILURE();
    } catch (const EVoktCreateDataBaseException& e) {
        EXPECT_STREQ(e.what(), "Не удалось создать базу данных.");
    }
    EXPECT_TRUE(MasterSql(db, "VU45").empty());
    EXPECT_THAT(BaseLog(), HasSubstr("[CreateTable_Settings] - "));
}

// A journal of the current version made before users were marked deleted:
// the mark is added at open without raising the version, and deleting one
// of its users keeps that user's login records and the name they print under.
TEST_F(SchemaTest, AJournalWithoutTheUserMarkGetsItAtOpenAndKeepsItsVersion) {
    BuildVersion(db, 7);
    TUpdaterDB(&db, JournalVersion, {}).Execute();
    db.Execute("CREATE TABLE UsersOld AS SELECT UserID, Surname, Name, MiddleName, Login, Password, LK FROM Users");
    // With foreign keys enforced, SQLite deletes a table's rows before dropping it, which can act
    // on tables that refer to it.
    db.Execute("PRAGMA foreign_keys = OFF");
    db.Execute("DROP TABLE Users");
    db.Execute(CreateUsersSql());
    db.Execute("INSERT INTO Users (Surname, Name, Login, Password, LK) VALUES ('Old', 'N', 'old', 'p', '00AB')");
    // The recreated table gives its first row UserID 1, which the literal 1 here refers to.
    db.Execute("INSERT INTO UserMonitoring (LogIn, LogOut, UserID) "
               "VALUES ('2026-03-02 08:00:00.000', '2026-03-02 09:00:00.000', 1)");
    ASSERT_FALSE(ColumnExists(db, "Users", "Deleted"));
    db.Close();

    auto journal = OpenJournal();
    EXPECT_TRUE(ColumnExists(*journal->Main(), "Users", "Deleted"));
    EXPECT_EQ(journal->Main()->Query("SELECT Value FROM Settings WHERE Field = 'Version'")->AsText(0), "7");
    auto users = journal->ListUsers();
    ASSERT_EQ(users->Count(), 1);
    ASSERT_TRUE(journal->DeleteUser(users->Item(0)));
    EXPECT_EQ(journal->ListUsers()->Count(), 0);
    auto logins = journal->ListLogins("02.03.2026", "02.03.2026");
    ASSERT_EQ(logins->Count(), 1);
    // The name is still found although ListUsers no longer returns the user. Without a middle name
    // only one initial is printed.
    EXPECT_EQ(logins->Item(0)->User->ShortName(), "Old N.");
    journal.reset();
    // The second open finds nothing to do.
    EXPECT_EQ(OpenJournal()->Main()->Query("SELECT COUNT(*) FROM Users")->AsText(0), "1");
}

}  // namespace
}  // namespace journal::test
