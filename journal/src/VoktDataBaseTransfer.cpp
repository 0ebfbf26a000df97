// Transfers between the journal and the archive: the "Transfer" view, pages
// of full records, deletion by ids, compaction.
#include "journal/VoktDataBase.h"

#include "JournalLog.h"
#include "RecordSql.h"
#include "journal/DateTexts.h"
#include "journal/SQLiteDatabase.h"
#include "WriteAheadLog.h"

#include <optional>

namespace journal {

namespace {

std::string ViewSql(const std::string& condition) {
    return "CREATE VIEW IF NOT EXISTS Transfer AS SELECT ID, " + FieldColumnList() +
           "[Data], [MiHead], [MiEnd], [Deleted] FROM VU45 WHERE " + condition;
}

// Dates go into the view's text only as digits formatted here, never as
// text from outside: a view cannot take bound parameters.
std::string Quoted(const TDate& date) {
    return "'" + StoredDate(date) + "'";
}

class TSecureDeleteOff {
public:
    explicit TSecureDeleteOff(TSQLiteDatabase& db) : db_(db) {
        auto rows = db_.Query("PRAGMA secure_delete");
        previous_ = rows->First() ? rows->AsInteger(0) : 1;
        db_.Query("PRAGMA secure_delete = 0");  // answers with the new value
    }
    ~TSecureDeleteOff() {
        try {
            db_.Query("PRAGMA secure_delete = " + std::to_string(previous_));
        } catch (const std::exception& e) {
            LogBase(e.what());
        }
    }
    TSecureDeleteOff(const TSecureDeleteOff&) = delete;
    TSecureDeleteOff& operator=(const TSecureDeleteOff&) = delete;

private:
    TSQLiteDatabase& db_;
    int64_t previous_ = 1;
};

// Deleting records that the other journal has already committed need not
// wait for the disk: a power cut that loses the deletion leaves them in
// both, which a move tolerates, and the write-ahead log stays consistent.
// The next commit at full sync (a save) syncs these too. Back to full sync
// whatever happens.
class TUnsyncedCommit {
public:
    explicit TUnsyncedCommit(TSQLiteDatabase& db) : db_(db) { db_.Execute("PRAGMA synchronous = NORMAL"); }
    ~TUnsyncedCommit() {
        try {
            db_.Execute("PRAGMA synchronous = FULL");
        } catch (const std::exception& e) {
            LogBase(e.what());
        }
    }
    TUnsyncedCommit(const TUnsyncedCommit&) = delete;
    TUnsyncedCommit& operator=(const TUnsyncedCommit&) = delete;

private:
    TSQLiteDatabase& db_;
};

std::string FromBlob(const std::optional<TBlob>& blob) {
    return blob ? std::string(blob->begin(), blob->end()) : std::string();
}

}  // namespace

bool TVoktDataBase::PrepareTransfer(const TDate& firstDay, const TDate& lastDay) {
    const std::string sql = ViewSql("[DatePresentTrain] >= " + Quoted(firstDay) +
                                    " AND [DatePresentTrain] <= " + Quoted(lastDay));
    std::lock_guard hold(mutex_);
    try {
        OnBoth([&](TSQLiteDatabase& db) {
            db.Execute("DROP VIEW IF EXISTS Transfer");
            db.Execute(sql);
        });
        return true;
    } catch (const std::exception& e) {
        LogBase(std::string("[PrepareTransfer] ") + e.what());
        return false;
    }
}

bool TVoktDataBase::PrepareRestore(const std::vector<TDate>& days) {
    if (days.empty())
        return false;
    std::string list;
    for (const TDate& d : days)
        list += (list.empty() ? "" : ", ") + Quoted(d);
    std::lock_guard hold(mutex_);
    try {
        main_->Execute("DROP VIEW IF EXISTS Transfer");
        main_->Execute(ViewSql("[DatePresentTrain] IN (" + list + ")"));
        return true;
    } catch (const std::exception& e) {
        LogBase(std::string("[PrepareRestore] ") + e.what());
        return false;
    }
}

std::optional<int64_t> TVoktDataBase::CountTransfer(const char* logPrefix) {
    std::lock_guard hold(mutex_);
    try {
        auto rows = main_->Query("SELECT COUNT(ID) FROM Transfer");
        return rows->First() ? rows->AsInteger(0) : 0;
    } catch (const std::exception& e) {
        LogBase(std::string(logPrefix) + e.what());
        return std::nullopt;
    }
}

void TVoktDataBase::ReadAllComments(TVU45Proxy& record) {
    auto rows = main_->QueryWith(
        "SELECT CommentID, Comment, Deleted, RefCommentID, DateCreate, DateModify FROM [Comments] "
        "WHERE VU45_ID = ? ORDER BY CommentID",
        {record.ID});
    for (bool more = rows->First(); more; more = rows->Next()) {
        auto c = std::make_unique<TComment>(rows->AsInteger(0));
        c->Text = rows->AsText(1);
        c->VU45ID = record.ID;
        c->Deleted = rows->AsText(2) == "1";
        c->RefCommentID = rows->IsNull(3) ? -1 : rows->AsInteger(3);
        c->DateCreate = rows->AsText(4);
        c->DateModify = rows->AsText(5);
        record.Comments.Add(std::move(c));
    }
}

bool TVoktDataBase::LoadTransferPage(int count, int64_t offset, bool fromView) {
    std::lock_guard hold(mutex_);
    transfer_.Clear();
    const std::string limit = " LIMIT " + std::to_string(count) + " OFFSET " + std::to_string(offset);
    std::unique_ptr<TSQLiteTable> rows;
    try {
        rows = main_->Query(fromView ? "SELECT [ID], " + FieldColumnList() + "Data, MiHead, MiEnd, [Deleted] FROM Transfer" + limit
                                     : "SELECT [ID], " + FieldColumnList() + "[Data], [MiHead], [MiEnd] FROM VU45" + limit);
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
    transfer_.Reserve(rows->RowCount());
    const int data = VU45FieldCount + 1;
    for (bool more = rows->First(); more; more = rows->Next()) {
        try {
            auto record = std::make_unique<TVU45Proxy>(rows->AsInteger(0));
            record->SetUnit(PressureUnit);
            for (int i = 0; i < VU45FieldCount; ++i)
                record->SetStoredValue(i, rows->IsNull(i + 1) ? std::nullopt
                                                               : std::optional<std::string>(rows->AsText(i + 1)));
            record->Samples() = ParseSamples(FromBlob(rows->AsBlob(data)));
            *record->BlockSeries(0) = ParseSeries(FromBlob(rows->AsBlob(data + 1)));
            *record->BlockSeries(1) = ParseSeries(FromBlob(rows->AsBlob(data + 2)));
            if (fromView)
                record->Deleted = rows->AsText(data + 3) == "1";
            ReadTable(*record);
            ReadAllComments(*record);
            record->TableChanged = false;
            record->DetailsLoaded = true;
            transfer_.Add(std::move(record));
        } catch (const std::exception& e) {
            LogBase(e.what());
        }
    }
    return true;
}

void TVoktDataBase::DropTransfer(bool both) {
    std::lock_guard hold(mutex_);
    if (both)
        OnBoth([](TSQLiteDatabase& db) { db.Execute("DROP VIEW Transfer"); });
    else
        main_->Execute("DROP VIEW Transfer");
}

void TVoktDataBase::DeleteRecords(const std::vector<int64_t>& ids) {
    if (ids.empty())
        return;
    // Slices keep each statement short and let a save from another thread
    // in between them. A crash between slices leaves the later ones in
    // both journals, which a move tolerates (they are copied again, never lost).
    constexpr size_t slice = 1000;
    for (size_t start = 0; start < ids.size(); start += slice) {
        std::lock_guard hold(mutex_);
        std::string list;
        for (size_t i = start; i < ids.size() && i < start + slice; ++i)
            list += (i == start ? "" : ", ") + std::to_string(ids[i]);
        // The children first, in one statement each: the cascade would find
        // them record by record.
        const std::string deletes[] = {"DELETE FROM [VU45PressTable] WHERE VU45ID IN (" + list + ")",
                                       "DELETE FROM [Comments] WHERE VU45_ID IN (" + list + ")",
                                       "DELETE FROM [VU45] WHERE ID IN (" + list + ")"};
        auto remove = [&deletes](TSQLiteDatabase& db) {
            for (const std::string& sql : deletes)
                db.Execute(sql);
        };
        // These records have just been copied to the other journal, so
        // overwriting their freed pages hides nothing and cost most of a
        // move (SQLCipher overwrites by default). The setting comes back
        // whatever happens.
        // Both settings are made before the transactions begin (the sync
        // level cannot change inside one) and come back after they ended.
        main_->Execute("PRAGMA foreign_keys = ON");
        TSecureDeleteOff fast(*main_);
        std::optional<TSecureDeleteOff> fastMirror;
        // (not the archive's: it keeps a rollback journal, where a commit
        // that is not synced may damage the file on a power cut)
        std::optional<TUnsyncedCommit> unsynced;
        std::optional<TUnsyncedCommit> unsyncedMirror;
        if (!archive_)
            unsynced.emplace(*main_);
        if (MirrorActive() && !mirrorBehind_) {
            try {
                fastMirror.emplace(*mirror_);
                unsyncedMirror.emplace(*mirror_);
            } catch (const std::exception& e) {
                LogBase(e.what());  // the mirror's own write will tell
            }
        }
        std::unique_ptr<TJournalTransaction> own;
        TJournalTransaction& transaction = Writer(own);
        remove(*main_);
        transaction.OnMirror(remove);
        for (size_t i = start; i < ids.size() && i < start + slice; ++i)
            NotePending(transaction, ids[i]);
        if (own)
            EndWrite(*own);
    }
}

void TVoktDataBase::Vacuum() {
    std::lock_guard hold(mutex_);
    const bool pageMap = !archive_;
    OnBoth([pageMap](TSQLiteDatabase& db) {
        if (pageMap)
            UsePageMap(db);  // an older journal gains its page map here
        db.Execute("VACUUM");
        // The compacted copy passed through the log: fold it so the log
        // does not stay as large as the journal.
        FoldLog(db);
    });
}

}  // namespace journal
