#pragma once
// A thin layer over one SQLite (SQLCipher) connection: statements with
// positional parameters, eager result tables, transactions. Every failure
// raises ESQLiteException with a message that names the SQLite error and
// carries its primary and extended codes.
#include "journal/Exceptions.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace journal {

using TBlob = std::vector<uint8_t>;

// A bound parameter: NULL, integer, boolean (bound as 0 or 1), floating
// point, text (bound as the exact bytes) or blob.
using TSQLiteParam = std::variant<std::monostate, int64_t, bool, double, std::string, TBlob>;
using TSQLiteParams = std::vector<TSQLiteParam>;

// Convenience: text, or NULL for an absent value.
TSQLiteParam TextOrNull(const std::optional<std::string>& value);

enum class TSQLiteType { Integer, Float, Text, Blob, Null };

// The whole result of one query, read into memory when it is built.
class TSQLiteTable {
public:
    using TValue = std::variant<std::monostate, int64_t, double, std::string, TBlob>;

    int RowCount() const { return int(rows_.size()); }
    int ColumnCount() const { return int(names_.size()); }
    bool First();
    bool Next();
    bool AtEnd() const { return cursor_ >= rows_.size(); }

    int ColumnIndex(const std::string& name) const;
    std::string ColumnName(int index) const;
    TSQLiteType ColumnType(int index) const;

    bool IsNull(int index) const;
    std::string AsText(int index) const;
    int64_t AsInteger(int index) const;
    double AsFloat(int index) const;
    // The stored bytes; none for NULL or an empty blob.
    std::optional<TBlob> AsBlob(int index) const;

    // By column name.
    bool IsNull(const std::string& name) const { return IsNull(ColumnIndex(name)); }
    std::string AsText(const std::string& name) const { return AsText(ColumnIndex(name)); }
    int64_t AsInteger(const std::string& name) const { return AsInteger(ColumnIndex(name)); }

private:
    friend class TSQLiteDatabase;
    const TValue& Cell(int index) const;

    std::vector<std::string> names_;
    std::vector<TSQLiteType> types_;
    std::vector<std::vector<TValue>> rows_;
    size_t cursor_ = 0;
};

class TSQLiteDatabase {
public:
    // How long a statement waits for another connection's lock.
    static constexpr int BusyTimeoutMs = 5000;

    TSQLiteDatabase() = default;
    ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase&) = delete;
    TSQLiteDatabase& operator=(const TSQLiteDatabase&) = delete;

    // Opens the file; with `create` it is opened read-write and created when
    // missing, else with SQLite's default open.
    void Open(const std::string& fileName, bool create);
    // Applies the encryption key. The key never appears in a message.
    void Key(const std::string& key);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const std::string& FileName() const { return fileName_; }

    void Execute(const std::string& sql);
    void ExecuteWith(const std::string& sql, const TSQLiteParams& params);
    std::unique_ptr<TSQLiteTable> Query(const std::string& sql);
    std::unique_ptr<TSQLiteTable> QueryWith(const std::string& sql, const TSQLiteParams& params);
    // Runs a statement whose single "?" receives the whole blob.
    void WriteBlob(const std::string& sql, const TBlob& blob);

    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool IsTransactionOpen() const { return transactionOpen_; }

    int64_t LastInsertId() const;
    int RowsChanged() const;
    bool Synchronised = false;

private:
    class TLease;
    // A statement with parameters, prepared once per connection and reused:
    // saving a certificate runs the same few texts dozens of times.
    sqlite3_stmt* Cached(const std::string& sql);
    void FinalizeCache();
    void Prepare(sqlite3_stmt** stmt, const std::string& sql, const TSQLiteParams& params) const;
    std::unique_ptr<TSQLiteTable> ReadRows(sqlite3_stmt* stmt, const std::string& sql);
    std::string Message(const std::string& text, const std::string& sql) const;
    [[noreturn]] void Fail(const std::string& text, const std::string& sql) const;
    [[noreturn]] void FailAndReset(sqlite3_stmt* stmt, const std::string& text,
                                   const std::string& sql) const;

    sqlite3* db_ = nullptr;
    std::string fileName_;
    bool transactionOpen_ = false;
    std::map<std::string, sqlite3_stmt*> cache_;
};

// One transaction on one connection, rolled back when it goes out of scope
// without Commit (an exception, an early return).
class TSQLiteTransaction {
public:
    explicit TSQLiteTransaction(TSQLiteDatabase& db);
    ~TSQLiteTransaction();
    TSQLiteTransaction(const TSQLiteTransaction&) = delete;
    TSQLiteTransaction& operator=(const TSQLiteTransaction&) = delete;
    void Commit();
    // Rolls back now; failures are logged, never thrown.
    void Rollback();
    bool Active() const { return active_; }

private:
    TSQLiteDatabase& db_;
    bool active_ = false;
};

// The journal and its mirror written as one: both begin together; the
// journal commits first, so a crash in between leaves the mirror without
// the change, never the other way round; anything left uncommitted is
// rolled back on both. The mirror is the second copy: when it fails (a
// statement, its commit) its part is rolled back and logged, the journal's
// goes on, and MirrorFailed tells the caller to bring the mirror in step.
class TJournalTransaction {
public:
    // `mirror` may be null: the journal alone.
    TJournalTransaction(TSQLiteDatabase& main, TSQLiteDatabase* mirror);
    TJournalTransaction(const TJournalTransaction&) = delete;
    TJournalTransaction& operator=(const TJournalTransaction&) = delete;
    // Runs `write` on the mirror while its part is still alive.
    template <class TWrite>
    void OnMirror(TWrite&& write) {
        if (!mirror_ || !mirror_->Active())
            return;
        try {
            write(*mirrorDb_);
        } catch (const std::exception& e) {
            DropMirror(e.what());
        }
    }
    // Raises when the journal's commit fails (both are rolled back then).
    void Commit();
    void Rollback();
    bool Active() const { return main_.Active(); }
    bool MirrorFailed() const { return mirrorFailed_; }

private:
    void DropMirror(const char* why);

    TSQLiteTransaction main_;
    TSQLiteDatabase* mirrorDb_ = nullptr;
    std::unique_ptr<TSQLiteTransaction> mirror_;
    bool mirrorFailed_ = false;
};

// The text of an SQLite result code as the journal's messages show it.
std::string SQLiteCodeText(int code);

}  // namespace journal
