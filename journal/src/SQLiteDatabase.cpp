// One SQLite connection: statements, queries, blobs and transactions.
#define SQLITE_HAS_CODEC 1
#include "journal/SQLiteDatabase.h"

#include "JournalLog.h"
#include "UnicodeFunctions.h"

#include <sqlite3.h>

#include <cctype>

namespace journal {

namespace {

// Finalises the statement whatever way the caller leaves.
class TStatement {
public:
    TStatement() = default;
    ~TStatement() { sqlite3_finalize(stmt_); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    sqlite3_stmt** Out() { return &stmt_; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string Upper(const char* text) {
    std::string out = text ? text : "";
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The value type of a column from its declared type; none for a column
// without one (an expression, a PRAGMA column).
std::optional<TSQLiteType> DeclaredType(const char* declared) {
    if (!declared)
        return std::nullopt;
    const std::string type = Upper(declared);
    if (type == "INTEGER" || type == "BOOLEAN")
        return TSQLiteType::Integer;
    if (type == "NUMERIC" || type == "FLOAT" || type == "DOUBLE" || type == "REAL")
        return TSQLiteType::Float;
    if (type == "BLOB")
        return TSQLiteType::Blob;
    return TSQLiteType::Text;
}

TSQLiteType StorageType(int sqliteType) {
    switch (sqliteType) {
    case SQLITE_INTEGER: return TSQLiteType::Integer;
    case SQLITE_FLOAT: return TSQLiteType::Float;
    case SQLITE_BLOB: return TSQLiteType::Blob;
    case SQLITE_NULL: return TSQLiteType::Null;
    default: return TSQLiteType::Text;
    }
}

TSQLiteTable::TValue ReadValue(sqlite3_stmt* stmt, int i, TSQLiteType type) {
    if (sqlite3_column_type(stmt, i) == SQLITE_NULL)
        return std::monostate{};
    switch (type) {
    case TSQLiteType::Integer:
        return int64_t(sqlite3_column_int64(stmt, i));
    case TSQLiteType::Float:
        return sqlite3_column_double(stmt, i);
    case TSQLiteType::Blob: {
        const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        return TBlob(data, data + size);
    }
    default: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        const int size = sqlite3_column_bytes(stmt, i);
        return std::string(text ? text : "", size_t(size));
    }
    }
}

}  // namespace

TSQLiteDatabase::~TSQLiteDatabase() {
    try {
        Close();
    } catch (...) {
        // a failing rollback while closing leaves nothing to report to
    }
}

std::string TSQLiteDatabase::Message(const std::string& text, const std::string& sql) const {
    const int code = db_ ? (sqlite3_extended_errcode(db_) & 0xff) : 0;
    if (code == 0)
        return text;
    return text + ".\rError [" + std::to_string(code) + "]: " + SQLiteCodeText(code) + ".\r\"" +
           sql + "\": " + sqlite3_errmsg(db_);
}

void TSQLiteDatabase::Fail(const std::string& text, const std::string& sql) const {
    const int extended = db_ ? sqlite3_extended_errcode(db_) : 0;
    throw ESQLiteException(Message(text, sql), extended & 0xff, extended);
}

void TSQLiteDatabase::FailAndReset(sqlite3_stmt* stmt, const std::string& text,
                                   const std::string& sql) const {
    // Reset after reading the message and codes, so a later statement is
    // not blocked.
    const std::string message = Message(text, sql);
    const int extended = db_ ? sqlite3_extended_errcode(db_) : 0;
    sqlite3_reset(stmt);
    throw ESQLiteException(message, extended & 0xff, extended);
}

void TSQLiteDatabase::Open(const std::string& fileName, bool create) {
    Close();
    sqlite3* db = nullptr;
    const int rc = create ? sqlite3_open_v2(fileName.c_str(), &db,
                                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
                          : sqlite3_open(fileName.c_str(), &db);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : "unknown error";
        const int extended = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw ESQLiteException("Failed to open database \"" + fileName + "\" : " + message, extended & 0xff,
                               extended);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another connection (ovitctl beside the program, a move's archive
    // reading the journal) holds a lock for moments: wait instead of failing.
    sqlite3_busy_timeout(db, BusyTimeoutMs);
    db_ = db;
    fileName_ = fileName;
    transactionOpen_ = false;
    sqlite3_unicode_init(db_);
}

void TSQLiteDatabase::Key(const std::string& key) {
    if (!db_)
        throw ESQLiteException("Failed to key database: not open");
    // sqlite3_key derives the same key as "PRAGMA key = '<key>'" does, without
    // the key passing through an SQL text that an error message would quote.
    if (sqlite3_key(db_, key.data(), int(key.size())) != SQLITE_OK)
        throw ESQLiteException("Failed to key database \"" + fileName_ + "\"");
}

void TSQLiteDatabase::Close() {
    if (!db_)
        return;
    FinalizeCache();
    if (transactionOpen_) {
        transactionOpen_ = false;
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void TSQLiteDatabase::Execute(const std::string& sql) {
    ExecuteWith(sql, {});
}

namespace {

// Binds parameters from 1; returns the failure text or nullptr. Texts and
// blobs are not copied: every caller steps the statement and then finalises
// it or clears its bindings while `params` is still alive.
const char* BindAll(sqlite3_stmt* stmt, const TSQLiteParams& params) {
    int n = 1;
    for (const TSQLiteParam& p : params) {
        int rc = SQLITE_OK;
        const char* failure = nullptr;
        if (std::holds_alternative<std::monostate>(p)) {
            rc = sqlite3_bind_null(stmt, n);
            failure = "Could not bind null";
        } else if (auto* i = std::get_if<int64_t>(&p)) {
            rc = sqlite3_bind_int64(stmt, n, *i);
            failure = "Could not bind int64";
        } else if (auto* b = std::get_if<bool>(&p)) {
            rc = sqlite3_bind_int(stmt, n, *b ? 1 : 0);
            failure = "Could not bind boolean";
        } else if (auto* d = std::get_if<double>(&p)) {
            rc = sqlite3_bind_double(stmt, n, *d);
            failure = "Could not bind extended";
        } else if (auto* s = std::get_if<std::string>(&p)) {
            rc = sqlite3_bind_text(stmt, n, s->data(), int(s->size()), SQLITE_STATIC);
            failure = "Could not bind text";
        } else if (auto* blob = std::get_if<TBlob>(&p)) {
            rc = sqlite3_bind_blob(stmt, n, blob->data(), int(blob->size()), SQLITE_STATIC);
            failure = "Could not bind BLOB";
        }
        if (rc != SQLITE_OK)
            return failure;
        ++n;
    }
    return nullptr;
}

}  // namespace

void TSQLiteDatabase::Prepare(sqlite3_stmt** stmt, const std::string& sql, const TSQLiteParams& params) const {
    if (!db_)
        throw ESQLiteException("Error executing SQL");
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, stmt, nullptr) != SQLITE_OK)
        Fail("Error executing SQL", sql);
    if (!*stmt)
        Fail("Could not prepare SQL statement", sql);
    if (const char* failure = BindAll(*stmt, params))
        Fail(failure, sql);
}

// A cached statement for the length of one call: reset and unbound on the
// way out, whatever the way, so it holds no lock and no caller's data.
class TSQLiteDatabase::TLease {
public:
    explicit TLease(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~TLease() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    TLease(const TLease&) = delete;
    TLease& operator=(const TLease&) = delete;
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_;
};

sqlite3_stmt* TSQLiteDatabase::Cached(const std::string& sql) {
    if (!db_)
        throw ESQLiteException("Error executing SQL");
    if (auto found = cache_.find(sql); found != cache_.end())
        return found->second;
    // Texts built around a row id would fill the cache without end; a
    // bounded cache that starts over costs one preparation now and then.
    constexpr size_t limit = 64;
    if (cache_.size() >= limit)
        FinalizeCache();
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        Fail("Error executing SQL", sql);
    if (!stmt)
        Fail("Could not prepare SQL statement", sql);
    cache_.emplace(sql, stmt);
    return stmt;
}

void TSQLiteDatabase::FinalizeCache() {
    for (auto& [sql, stmt] : cache_)
        sqlite3_finalize(stmt);
    cache_.clear();
}

void TSQLiteDatabase::ExecuteWith(const std::string& sql, const TSQLiteParams& params) {
    if (params.empty()) {
        TStatement stmt;
        Prepare(stmt.Out(), sql, params);
        if (sqlite3_step(stmt.Get()) != SQLITE_DONE)
            FailAndReset(stmt.Get(), "Error executing SQL statement", sql);
        return;
    }
    TLease stmt(Cached(sql));
    if (const char* failure = BindAll(stmt.Get(), params))
        Fail(failure, sql);
    if (sqlite3_step(stmt.Get()) != SQLITE_DONE)
        FailAndReset(stmt.Get(), "Error executing SQL statement", sql);
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::Query(const std::string& sql) {
    return QueryWith(sql, {});
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::QueryWith(const std::string& sql,
                                                        const TSQLiteParams& params) {
    if (params.empty()) {
        TStatement stmt;
        Prepare(stmt.Out(), sql, params);
        return ReadRows(stmt.Get(), sql);
    }
    TLease stmt(Cached(sql));
    if (const char* failure = BindAll(stmt.Get(), params))
        Fail(failure, sql);
    return ReadRows(stmt.Get(), sql);
}

std::unique_ptr<TSQLiteTable> TSQLiteDatabase::ReadRows(sqlite3_stmt* stmt, const std::string& sql) {
    auto table = std::make_unique<TSQLiteTable>();
    std::vector<bool> undeclared;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE)
            break;
        if ((rc & 0xff) == SQLITE_BUSY)
            Fail("Could not prepare SQL statement", sql);
        if (rc != SQLITE_ROW) {
            FailAndReset(stmt, "Could not retrieve data", sql);
        }
        const int columns = sqlite3_column_count(stmt);
        if (table->rows_.empty()) {
            for (int i = 0; i < columns; ++i) {
                table->names_.push_back(sqlite3_column_name(stmt, i));
                auto declared = DeclaredType(sqlite3_column_decltype(stmt, i));
                undeclared.push_back(!declared);
                table->types_.push_back(declared.value_or(TSQLiteType::Null));
            }
        }
        std::vector<TSQLiteTable::TValue> row;
        row.reserve(size_t(columns));
        for (int i = 0; i < columns; ++i) {
            TSQLiteType& type = table->types_[size_t(i)];
            // A column without a declared type takes the storage class of its
            // first non-NULL value.
            if (undeclared[size_t(i)] && type == TSQLiteType::Null)
                type = StorageType(sqlite3_column_type(stmt, i));
            const TSQLiteType valueType = undeclared[size_t(i)]
                                              ? StorageType(sqlite3_column_type(stmt, i))
                                              : type;
            row.push_back(ReadValue(stmt, i, valueType));
        }
        table->rows_.push_back(std::move(row));
    }
    return table;
}

void TSQLiteDatabase::WriteBlob(const std::string& sql, const TBlob& blob) {
    if (sql.find('?') == std::string::npos)
        throw ESQLiteException("SQL must include a ? parameter");
    TLease stmt(Cached(sql));
    // The blob is read by the step below, before the lease ends: no copy.
    if (sqlite3_bind_blob(stmt.Get(), 1, blob.data(), int(blob.size()), SQLITE_STATIC) != SQLITE_OK)
        Fail("Error binding blob to database", sql);
    if (sqlite3_step(stmt.Get()) != SQLITE_DONE)
        FailAndReset(stmt.Get(), "Error executing SQL statement", sql);
}

void TSQLiteDatabase::StartTransaction() {
    if (transactionOpen_)
        throw ESQLiteException("Transaction already open");
    Execute("BEGIN TRANSACTION");
    transactionOpen_ = true;
}

void TSQLiteDatabase::CommitTransaction() {
    transactionOpen_ = false;
    try {
        Execute("COMMIT");
    } catch (...) {
        // A commit that fails (disk full, I/O error) may leave the transaction
        // open inside SQLite; end it so the connection stays usable.
        if (db_ && !sqlite3_get_autocommit(db_))
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

void TSQLiteDatabase::RollbackTransaction() {
    transactionOpen_ = false;
    Execute("ROLLBACK");
}

int64_t TSQLiteDatabase::LastInsertId() const {
    return db_ ? int64_t(sqlite3_last_insert_rowid(db_)) : 0;
}

int TSQLiteDatabase::RowsChanged() const {
    return db_ ? sqlite3_changes(db_) : 0;
}

TSQLiteTransaction::TSQLiteTransaction(TSQLiteDatabase& db) : db_(db) {
    db_.StartTransaction();
    active_ = true;
}

TSQLiteTransaction::~TSQLiteTransaction() {
    Rollback();
}

void TSQLiteTransaction::Commit() {
    // Whatever the outcome the transaction is over: a failed COMMIT has
    // already been rolled back by the connection.
    active_ = false;
    db_.CommitTransaction();
}

void TSQLiteTransaction::Rollback() {
    if (!active_)
        return;
    active_ = false;
    if (!db_.IsOpen())
        return;
    try {
        db_.RollbackTransaction();
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
}

TJournalTransaction::TJournalTransaction(TSQLiteDatabase& main, TSQLiteDatabase* mirror)
    : main_(main), mirrorDb_(mirror) {
    if (!mirror)
        return;
    try {
        mirror_ = std::make_unique<TSQLiteTransaction>(*mirror);
    } catch (const std::exception& e) {
        DropMirror(e.what());
    }
}

void TJournalTransaction::DropMirror(const char* why) {
    LogBase(std::string("Резервная копия журнала не приняла запись: ") + why);
    mirrorFailed_ = true;
    if (mirror_)
        mirror_->Rollback();
}

void TJournalTransaction::Commit() {
    main_.Commit();
    if (!mirror_ || !mirror_->Active())
        return;
    try {
        mirror_->Commit();
    } catch (const std::exception& e) {
        DropMirror(e.what());
    }
}

void TJournalTransaction::Rollback() {
    main_.Rollback();
    if (mirror_)
        mirror_->Rollback();
}

}  // namespace journal
