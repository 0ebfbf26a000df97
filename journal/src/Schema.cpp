// Creation and upgrade of the journal's schema.
#include "journal/Schema.h"

#include "JournalLog.h"
#include "journal/SQLiteDatabase.h"

#include "app/Vocabulary.h"

#include <initializer_list>

namespace journal {

namespace {

// One column a line, tab-indented, CR LF between lines, ");" last: the layout
// every journal already holds in its sqlite_master.
std::string CreateTable(const char* name, std::initializer_list<const char*> columns) {
    // For a table T with columns A and B the result is the CREATE TABLE line, a tabbed line for A,
    // a comma and a tabbed line for B, then the closing line.
    std::string sql = std::string("CREATE TABLE [") + name + "] (";
    bool first = true;
    for (const char* column : columns) {
        // The separator is written before each column, without a comma for the first, so no comma
        // is left hanging before the bracket.
        sql += first ? "\r\n\t" : ",\r\n\t";
        sql += column;
        first = false;
    }
    sql += "\r\n);";
    return sql;
}

const char* const CreateFailure = "Не удалось создать базу данных.";
const char* const UpdateFailure = "Не удалось обновить базу данных.";

}  // namespace

// This is the table as version 1 has it. TCreatorDB writes version 1 and TUpdaterDB then adds the
// later columns, so a new column belongs in an upgrade step. Putting MiddleVagon5 here as well
// would make AddMiddleVagon5 fail on a duplicate column.
std::string CreateVU45Sql() {
    return CreateTable("VU45", {
        "[ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
        "[MiddleVagon1] TEXT", "[MiddleVagon2] TEXT", "[MiddleVagon3] TEXT", "[MiddleVagon4] TEXT",
        "[EndVagon] TEXT", "[AllOs] TEXT", "[WantManualOs] TEXT", "[ManualOs] TEXT",
        "[Multip] TEXT", "[ForMultip] TEXT", "[KPress] TEXT", "[Bulk] TEXT",
        "[ExitShtok] TEXT", "[ExitShtok2] TEXT", "[TimeLeft] TEXT", "[Composit] TEXT",
        "[AllEnterOs] TEXT", "[AllPress] TEXT", "[TimePresentTrain] TEXT", "[DatePresentTrain] TEXT",
        "[TimeBeginWork] TEXT", "[DateBeginWork] TEXT", "[TimeEndWork] TEXT", "[DateEndWork] TEXT",
        "[LocoSeries] TEXT", "[TrainNumber] TEXT", "[DensityGo] TEXT", "[DensityBrake] TEXT",
        "[PressureGo] TEXT", "[PressureEnd] TEXT", "[StepOfBreak] TEXT", "[TimeZO] TEXT",
        "[Way] TEXT", "[TMP] TEXT", "[Aching] TEXT", "[OperatorName] TEXT", "[Smena] TEXT",
        "[Data] BLOB", "[MiHead] BLOB", "[MiEnd] BLOB",
    });
}

// Deleting a certificate removes its rows here through the cascade, which SQLite performs only on
// connections where foreign_keys is on.
std::string CreateVU45PressTableSql() {
    return CreateTable("VU45PressTable", {
        "[ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
        "[PressOs] TEXT",
        "[EnterOs] TEXT",
        "[PressBlock] TEXT",
        "[VU45ID] INTEGER NOT NULL CONSTRAINT [FK_VU45_VU45Table] REFERENCES [VU45]([ID]) ON DELETE CASCADE",
    });
}

// Nothing makes Field unique, so each setting must be inserted once and updated afterwards, as
// WriteVersion does.
std::string CreateSettingsSql() {
    return CreateTable("Settings", {"[Field] TEXT NOT NULL", "[Value] TEXT NOT NULL"});
}

// Deleted has no default, so every insert must supply it. RefCommentID is a plain number: SQLite
// does not check that the comment it names exists.
std::string CreateCommentsSql() {
    return CreateTable("Comments", {
        "[CommentID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
        "[Comment] VARCHAR(255) NOT NULL",
        "[VU45_ID] INTEGER NOT NULL CONSTRAINT [FK_Comments_VU45] REFERENCES [VU45]([ID]) ON DELETE CASCADE",
        "[Deleted] BOOL NOT NULL",
        "[RefCommentID] INTEGER",
        "[DateCreate] VARCHAR(20) NOT NULL",
        "[DateModify] VARCHAR(20)",
    });
}

// SQLite does not enforce the lengths given in VARCHAR, so a value longer than 20 characters is
// stored whole.
std::string CreateUsersSql() {
    return CreateTable("Users", {
        "[UserID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
        "[Surname] VARCHAR(50) NOT NULL",
        "[Name] VARCHAR(20) NOT NULL",
        "[MiddleName] VARCHAR(20)",
        "[Login] VARCHAR(20) NOT NULL",
        "[Password] VARCHAR(20) NOT NULL",
        "[LK] VARCHAR(17)",
    });
}

// LogOut may be NULL while LogIn may not, so a row can be written before its logout time is known.
std::string CreateUserMonitoringSql() {
    return CreateTable("UserMonitoring", {
        "[ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT",
        "[LogIn] VARCHAR(20) NOT NULL",
        "[LogOut] VARCHAR(20) NULL",
        "[UserID] INTEGER NOT NULL CONSTRAINT [FK_UserMonitoring_Users] REFERENCES [Users]([UserID]) ON DELETE CASCADE",
    });
}

// Without IF NOT EXISTS a second run fails, so RunSteps calls it only for versions up to 6.
std::string CreateDateIndexSql() {
    return "CREATE INDEX [idx_DatePresentTrain] ON [VU45] ([DatePresentTrain])";
}

// IF NOT EXISTS is needed here because the step that creates this index runs in every pass of
// RunSteps, whatever the version.
std::string CreatePressTableIndexSql() {
    return "CREATE INDEX IF NOT EXISTS [idx_VU45PressTable_VU45ID] ON [VU45PressTable] ([VU45ID])";
}

std::string CreateCommentsIndexSql() {
    return "CREATE INDEX IF NOT EXISTS [idx_Comments_VU45_ID] ON [Comments] ([VU45_ID])";
}

// Holds every column of a day's list in the list's order, so that listing a
// day of a large journal reads a few index pages instead of one table page
// (decrypted and checked) per certificate.
std::string CreateDayListIndexSql() {
    // The index names Deleted, a column that AddDeleted brings, so it can be created only after
    // that step. A column added to the day's list must be added here too, or SQLite goes back to
    // the table for it.
    return "CREATE INDEX IF NOT EXISTS [idx_VU45_DayList] ON [VU45] ([DatePresentTrain], [Deleted], "
           "[TimeBeginWork], [AllOs], [TimePresentTrain], [DateBeginWork], [TimeEndWork], [DateEndWork], "
           "[TrainNumber], [Way], [OperatorName], [Smena])";
}

namespace {

// The name is compared exactly, so it must be spelled as in the CREATE INDEX text. A failed query
// counts as a missing index: Complete then returns false and the upgrade steps run, where IF NOT
// EXISTS makes a repeat harmless.
bool IndexExists(TSQLiteDatabase& db, const char* name) {
    try {
        return db.QueryWith("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ?", {std::string(name)})
                   ->RowCount() > 0;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

}  // namespace

// False means either that the column is absent or that the query failed; the second case is
// logged. A caller that then adds an existing column gets an error from ALTER TABLE, which its
// Step reports.
bool ColumnExists(TSQLiteDatabase& db, const std::string& table, const std::string& column) {
    try {
        auto rows = db.Query("PRAGMA table_info('" + table + "')");
        // SQLite returns no rows, and no error, for a table that does not exist.
        if (rows->RowCount() == 0)
            return false;
        const int nameIndex = rows->ColumnIndex("name");
        const std::string wanted = app::LowerLatin(column);
        for (bool more = rows->First(); more; more = rows->Next())
            if (app::LowerLatin(rows->AsText(nameIndex)) == wanted)
                return true;
    } catch (const std::exception& e) {
        LogBase(std::string("[ColumnExsist] - ") + e.what() + " param " + table + ", " + column);
    }
    return false;
}

// ---- creation ----

bool TCreatorDB::Step(const char* name, void (TCreatorDB::*body)()) {
    // Turns an exception into false and logs it under the step's name, so that the && chain in
    // Execute stops at the first failure.
    try {
        (this->*body)();
        return true;
    } catch (const std::exception& e) {
        LogBase(std::string("[") + name + "] - " + e.what());
        return false;
    }
}

void TCreatorDB::CreateVU45() { db_->Execute(CreateVU45Sql()); }
void TCreatorDB::CreateVU45PressTable() { db_->Execute(CreateVU45PressTableSql()); }

// The version row is what ReadVersion later looks for. Starting at 1 makes the first upgrade run
// every step, and without the row the upgrade would be refused.
void TCreatorDB::CreateSettings() {
    db_->Execute(CreateSettingsSql());
    db_->Execute("INSERT INTO [Settings] ([Field], [Value]) VALUES ('Version', '1')");
}

void TCreatorDB::Execute() {
    if (!db_) {
        LogBase(CreateFailure);
        LogBase("FDataBase is nil.");
        throw EVoktCreateDataBaseException(CreateFailure);
    }
    bool ok = false;
    try {
        TSQLiteTransaction transaction(*db_);
        // Each step runs only if the one before succeeded, and Commit is reached only after all
        // three, so the tables appear together.
        ok = Step("CreateTable_VU45", &TCreatorDB::CreateVU45) &&
             Step("CreateTable_VU45PressTable", &TCreatorDB::CreateVU45PressTable) &&
             Step("CreateTable_Settings", &TCreatorDB::CreateSettings);
        if (ok)
            transaction.Commit();
    } catch (const std::exception& e) {
        LogBase(e.what());
        ok = false;
    }
    // Checked outside the try block, so that the exception is not caught by the handler above and
    // the transaction object is already gone when it is thrown.
    if (!ok) {
        LogBase(CreateFailure);
        throw EVoktCreateDataBaseException(CreateFailure);
    }
}

// ---- upgrade ----

bool TUpdaterDB::Step(const char* prefix, void (TUpdaterDB::*body)()) {
    // The prefix is logged as given, brackets and dash included, where the Step of TCreatorDB adds
    // them itself.
    try {
        (this->*body)();
        return true;
    } catch (const std::exception& e) {
        LogBase(std::string(prefix) + e.what());
        return false;
    }
}

// An empty reason means the cause has already been logged by Step or by the caller.
TUpgradeResult TUpdaterDB::Fail(const std::string& reason) {
    LogBase(UpdateFailure);
    if (!reason.empty())
        LogBase(reason);
    return TUpgradeResult::Failed;
}

// A missing row, a NULL, a text that is not a number and a failed query all give -1, which Upgrade
// treats as unreadable. The text '7' gives 7.
int TUpdaterDB::ReadVersion() {
    try {
        auto rows = db_->Query("SELECT [Value] FROM [Settings] WHERE [Field] = 'Version'");
        if (rows->RowCount() == 0 || rows->IsNull(0))
            return -1;
        const auto version = app::TryParseInt(rows->AsText(0));
        return version ? int(*version) : -1;
    } catch (const std::exception& e) {
        LogBase(std::string("[SelectVersion] - ") + e.what());
        return -1;
    }
}

void TUpdaterDB::CreateComments() { db_->Execute(CreateCommentsSql()); }
void TUpdaterDB::CreateUsers() { db_->Execute(CreateUsersSql()); }
void TUpdaterDB::CreateUserMonitoring() { db_->Execute(CreateUserMonitoringSql()); }

// The value is asked for only when this step runs, so journals past version 2 never compute it.
// The callable may be unset, as in SchemaVersion, which only reads the version.
void TUpdaterDB::AddAdmin() {
    db_->ExecuteWith("INSERT INTO [Settings] ([Field], [Value]) VALUES (?, ?)",
                     {std::string("Admin"), adminValue_ ? adminValue_() : std::string()});
}

// No check for an existing column here: the version condition in RunSteps is what keeps it from
// running twice.
void TUpdaterDB::AddMiddleVagon5() {
    db_->Execute("ALTER TABLE [VU45] ADD COLUMN [MiddleVagon5] TEXT");
}

// The columns are tested one by one, so a table that already holds one of them gets just the
// other.
void TUpdaterDB::AddInspectors() {
    if (!ColumnExists(*db_, "VU45", "BeginInspector"))
        db_->Execute("ALTER TABLE [VU45] ADD COLUMN [BeginInspector] TEXT");
    if (!ColumnExists(*db_, "VU45", "EndInspector"))
        db_->Execute("ALTER TABLE [VU45] ADD COLUMN [EndInspector] TEXT");
}

// SQLite accepts a new NOT NULL column only with a default that is not NULL; through it the
// existing certificates read as 0, not deleted.
void TUpdaterDB::AddDeleted() {
    if (!ColumnExists(*db_, "VU45", "Deleted"))
        db_->Execute("ALTER TABLE [VU45] ADD COLUMN [Deleted] BOOL NOT NULL CHECK ([Deleted] IN (0,1)) DEFAULT(0)");
}

void TUpdaterDB::CreateIndex() { db_->Execute(CreateDateIndexSql()); }

// The sixth meeting wagon came with the certificate form after version 7 was
// fixed, so journals of every version, 7 included, may lack its column.
void TUpdaterDB::AddMiddleVagon6() {
    if (!ColumnExists(*db_, "VU45", "MiddleVagon6"))
        db_->Execute("ALTER TABLE [VU45] ADD COLUMN [MiddleVagon6] TEXT");
}

// Loading one certificate, moving records and the cascades of a deletion
// find a certificate's table rows and comments by its id; without these
// indexes each of them reads the whole table, which on a journal of years
// takes seconds per record.
void TUpdaterDB::CreateChildIndexes() {
    // These statements need the Comments table and the Deleted column of VU45, so RunSteps calls
    // this after the steps that make them.
    db_->Execute(CreatePressTableIndexSql());
    db_->Execute(CreateCommentsIndexSql());
    db_->Execute(CreateDayListIndexSql());
}

// A deleted user stays as a marked row so that the login records naming it
// are kept. Added to journals of every version without raising it: a
// program of the same version that lacks the column still reads the journal.
void TUpdaterDB::AddUserDeleted() {
    if (!ColumnExists(*db_, "Users", "Deleted"))
        db_->Execute("ALTER TABLE [Users] ADD COLUMN [Deleted] BOOL NOT NULL CHECK ([Deleted] IN (0,1)) DEFAULT(0)");
}

// Covers what the unconditional steps add, since the version number does not tell whether they
// have run. A new unconditional step needs its test here, or journals already at the target
// version will never receive it.
bool TUpdaterDB::Complete() {
    return ColumnExists(*db_, "VU45", "MiddleVagon6") && ColumnExists(*db_, "Users", "Deleted") &&
           IndexExists(*db_, "idx_VU45PressTable_VU45ID") && IndexExists(*db_, "idx_VU45_DayList") &&
           IndexExists(*db_, "idx_Comments_VU45_ID");
}

// Only updates, so the row must exist; ReadVersion has found it before the steps start.
void TUpdaterDB::WriteVersion() {
    db_->ExecuteWith("UPDATE [Settings] SET [Value] = ? WHERE [Field] = 'Version'",
                     {std::to_string(target_)});
}

bool TUpdaterDB::RunSteps(int v) {
    bool ok = true;
    // After the first failure the remaining calls do nothing, so ok keeps that failure to the end.
    auto run = [&](bool condition, const char* prefix, void (TUpdaterDB::*body)()) {
        if (ok && condition)
            ok = Step(prefix, body);
    };
    // The steps run in version order, since later ones use tables and columns made by earlier
    // ones. From version 5, for example, the first six are skipped, then AddDeleted, CreateIndex
    // and the three unconditional steps run, and the version is written.
    run(v < 2, "[CreateTable_Comments] - ", &TUpdaterDB::CreateComments);
    run(v < 3, "[CreateTable_Users] - ", &TUpdaterDB::CreateUsers);
    run(v < 3, "[CreateTable_UserMonitoring] - ", &TUpdaterDB::CreateUserMonitoring);
    run(v < 3, "[Add_Settings] - ", &TUpdaterDB::AddAdmin);
    run(v <= 3, "[AlterTable_AddMiddleVagon5] - ", &TUpdaterDB::AddMiddleVagon5);
    run(v <= 4, "[AlterTable_AddInspectors] - ", &TUpdaterDB::AddInspectors);
    run(v <= 5, "[AlterTable_AddDeleted] - ", &TUpdaterDB::AddDeleted);
    run(v <= 6, "[CreateIndex_VU45] - ", &TUpdaterDB::CreateIndex);
    run(true, "[AlterTable_AddMiddleVagon6] - ", &TUpdaterDB::AddMiddleVagon6);
    run(true, "[CreateIndex_Children] - ", &TUpdaterDB::CreateChildIndexes);
    run(true, "[AlterTable_AddUserDeleted] - ", &TUpdaterDB::AddUserDeleted);
    // Last, so that the number changes only after every step before it has succeeded.
    run(v != target_, "[UpdateVersion] - ", &TUpdaterDB::WriteVersion);
    return ok;
}

TUpgradeResult TUpdaterDB::Upgrade() {
    if (!db_)
        return Fail("FDataBase is nil.");
    const int version = ReadVersion();
    if (version < 0)
        return Fail("Не удалось считать версию БД.");
    // The number alone is not enough: a journal at the target version that lacks one of the
    // indexes still goes through the steps and returns Upgraded.
    if (version == target_ && Complete())
        return TUpgradeResult::Current;
    try {
        TSQLiteTransaction transaction(*db_);
        // Returning here leaves the transaction uncommitted; the reason is already in the log,
        // hence the empty text.
        if (!RunSteps(version))
            return Fail("");
        transaction.Commit();
    } catch (const std::exception& e) {
        LogBase(e.what());
        return Fail("");
    }
    // Uses the number read before the steps, because WriteVersion may have changed the stored one.
    return version > target_ ? TUpgradeResult::Newer : TUpgradeResult::Upgraded;
}

// For callers that want an exception; Upgrade itself reports failure by its result.
void TUpdaterDB::Execute() {
    if (Upgrade() == TUpgradeResult::Failed)
        throw EVoktUpdateDataBaseException(UpdateFailure);
}

}  // namespace journal
