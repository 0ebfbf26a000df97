#pragma once
// The journal's schema: the statements that create each object, the creation
// of a new journal (version 1) and the upgrade of an older one to the
// current version, each in one transaction.
#include <functional>
#include <string>

namespace journal {

class TSQLiteDatabase;

constexpr int JournalVersion = 7;

// The CREATE statements, exactly as they are stored in every journal.
std::string CreateVU45Sql();
std::string CreateVU45PressTableSql();
std::string CreateSettingsSql();
std::string CreateCommentsSql();
std::string CreateUsersSql();
std::string CreateUserMonitoringSql();
std::string CreateDateIndexSql();
// Indexes of the child tables by certificate id (added to every journal).
std::string CreatePressTableIndexSql();
std::string CreateCommentsIndexSql();
// The index that answers a day's list by itself (added to every journal).
std::string CreateDayListIndexSql();

// True when the table has the column (names compared in lower case). An
// error is logged and counts as a missing column.
bool ColumnExists(TSQLiteDatabase& db, const std::string& table, const std::string& column);

// Creates the schema of a new journal at version 1. Raises
// EVoktCreateDataBaseException when it fails; nothing of it remains then.
class TCreatorDB {
public:
    explicit TCreatorDB(TSQLiteDatabase* db) : db_(db) {}
    void Execute();

private:
    bool Step(const char* name, void (TCreatorDB::*body)());
    void CreateVU45();
    void CreateVU45PressTable();
    void CreateSettings();

    TSQLiteDatabase* db_;
};

// What an upgrade found and did.
enum class TUpgradeResult {
    Current,   // already at the target: nothing written
    Upgraded,  // brought up to the target
    Newer,     // written by a later program; its version is set back to the target
    Failed,    // nothing changed (the reason is in the database log)
};

// Brings a journal up to `target`. `adminValue` gives the administrator
// password in its stored form, asked only when the journal predates users
// (hashing costs time). Raises
// EVoktUpdateDataBaseException when a step fails; the journal stays as it was.
class TUpdaterDB {
public:
    TUpdaterDB(TSQLiteDatabase* db, int target, std::function<std::string()> adminValue)
        : db_(db), target_(target), adminValue_(std::move(adminValue)) {}
    // Never throws: a failure is logged and the transaction rolled back.
    TUpgradeResult Upgrade();
    // Upgrade, raising EVoktUpdateDataBaseException when it fails.
    void Execute();
    // The stored version, -1 when it cannot be read (logged).
    int ReadVersion();

private:
    bool Step(const char* name, void (TUpdaterDB::*body)());
    TUpgradeResult Fail(const std::string& reason);
    bool RunSteps(int version);

    void CreateComments();
    void CreateUsers();
    void CreateUserMonitoring();
    void AddAdmin();
    void AddMiddleVagon5();
    void AddInspectors();
    void AddDeleted();
    void CreateIndex();
    void AddMiddleVagon6();
    void CreateChildIndexes();
    void AddUserDeleted();
    bool Complete();
    void WriteVersion();

    TSQLiteDatabase* db_;
    int target_;
    std::function<std::string()> adminValue_;
};

}  // namespace journal
