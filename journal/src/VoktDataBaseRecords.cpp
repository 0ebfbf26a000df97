// Certificates: listing, loading, saving, updating, soft deletion, batches.
// Every write goes to the journal and, while the mirror is on, to the mirror
// with the same row ids, so later updates and deletions by id meet the same
// rows in both.
#include "journal/VoktDataBase.h"

#include "JournalLog.h"
#include "RecordSql.h"
#include "journal/DateTexts.h"
#include "journal/Exceptions.h"
#include "journal/SQLiteDatabase.h"

namespace journal {

namespace {

TBlob ToBlob(const std::string& text) {
    return TBlob(text.begin(), text.end());
}

// A NULL column reads as empty text, so LoadDetails hands the parsers the same input for a NULL
// blob as for an empty one.
std::string FromBlob(const std::optional<TBlob>& blob) {
    return blob ? std::string(blob->begin(), blob->end()) : std::string();
}

// Keeps NULL apart from empty text: a NULL cell gives nullopt, a stored empty string gives an
// empty string.
std::optional<std::string> CellText(const TSQLiteTable& rows, int index) {
    if (rows.IsNull(index))
        return std::nullopt;
    return rows.AsText(index);
}

// The stored texts of the three blob columns, formatted once for both
// journals; an empty part is stored as NULL.
struct TBlobTexts {
    explicit TBlobTexts(const TVU45Proxy& record) {
        if (record.SampleCount() > 0)
            Data = ToBlob(SamplesText(record.Samples()));
        if (!record.BlockSeries(0)->empty())
            Head = ToBlob(SeriesText(*record.BlockSeries(0)));
        if (!record.BlockSeries(1)->empty())
            Tail = ToBlob(SeriesText(*record.BlockSeries(1)));
    }
    TBlob Data, Head, Tail;
};

// The blob parameter is a named reference and so an lvalue; the explicit move hands its bytes to
// the parameter instead of copying them.
TSQLiteParam BlobOrNull(TBlob&& blob) {
    if (blob.empty())
        return std::monostate{};
    return std::move(blob);
}

// The insert of a whole certificate row, blobs and deleted mark included,
// so each row is written once. Without an id (the first parameter left
// NULL) the row takes the next one; the mirror passes the journal's id.
std::string InsertRecordSql(const TVU45Proxy& record) {
    // Column names and marks grow in step. With two fields A and B the list is [ID], [A], [B] plus
    // the four fixed columns, with seven marks. Names are joined into the SQL text and cannot be
    // bound, so each must be a real column of VU45. InsertRecordParams must push its values in
    // this same order.
    std::string columns = "[ID]";
    std::string marks = "?";
    for (int i = 0; i < record.FieldCount(); ++i) {
        columns += ", [" + record.GetField(i).Name + "]";
        marks += ", ?";
    }
    return "INSERT INTO [VU45] (" + columns + ", [Data], [MiHead], [MiEnd], [Deleted]) VALUES (" + marks +
           ", ?, ?, ?, ?)";
}

TSQLiteParams InsertRecordParams(const TVU45Proxy& record, TBlobTexts&& blobs, bool deleted) {
    // Starts with one NULL element, the id slot, which SaveRecord later overwrites with the
    // journal's id for the mirror.
    TSQLiteParams params(1);
    // The 5 is the id, the three blobs and the deleted mark around the fields.
    params.reserve(size_t(record.FieldCount()) + 5);
    for (int i = 0; i < record.FieldCount(); ++i)
        params.push_back(TextOrNull(record.GetField(i).Value));
    params.push_back(BlobOrNull(std::move(blobs.Data)));
    params.push_back(BlobOrNull(std::move(blobs.Head)));
    params.push_back(BlobOrNull(std::move(blobs.Tail)));
    // Names the bool alternative outright, so the choice is not left to the variant's conversion
    // rules.
    params.emplace_back(std::in_place_type<bool>, deleted);
    return params;
}

// The pressure-table rows from `first` on.
void InsertTableRows(TSQLiteDatabase& db, const TVU45Proxy& record, int64_t id, int first = 0) {
    for (int i = first; i < record.TableRowCount(); ++i) {
        const TVU45TableRow* row = record.TableRow(i);
        db.ExecuteWith("INSERT INTO [VU45PressTable] (PressOs, EnterOs, PressBlock, VU45ID) VALUES (?, ?, ?, ?)",
                       {row->PressOs, row->EnterOs, row->PressBlock, id});
    }
}

// A new current comment. Without `commentId` the row takes the next id
// (NULL into the key); the mirror passes the journal's id.
int64_t InsertNewComment(TSQLiteDatabase& db, const std::string& text, int64_t recordId,
                         const std::string& created, std::optional<int64_t> ref,
                         std::optional<int64_t> commentId) {
    // All six start as NULL, and two may stay so: the id, when the database is to choose it, and
    // the reference, when the comment replaces no earlier one. DateModify is not among the columns
    // written; LoadDetails takes a comment as current while that column is NULL.
    TSQLiteParams params(6);
    if (commentId)
        params[0].emplace<int64_t>(*commentId);
    params[1] = text;
    params[2].emplace<int64_t>(recordId);
    params[3] = false;
    if (ref)
        params[4].emplace<int64_t>(*ref);
    params[5] = created;
    db.ExecuteWith("INSERT INTO [Comments] (CommentID, Comment, VU45_ID, Deleted, RefCommentID, DateCreate) "
                   "VALUES (?, ?, ?, ?, ?, ?)",
                   params);
    // Callers use this result from the journal's insert only, and pass it back as `commentId` for
    // the mirror.
    return db.LastInsertId();
}

}  // namespace

// The trailing comma and space stay on purpose: names A and B give "[A], [B], ", and LoadDetails
// appends its blob columns straight after. It also reads the fields by position, so the order here
// must remain that of the field indexes.
std::string FieldColumnList() {
    std::string list;
    for (const std::string& name : VU45FieldNames())
        list += "[" + name + "], ";
    return list;
}

// The days that hold a certificate not deleted, newest first. The days are
// walked down the day-list index, one short backward step apiece to the
// next live certificate: a few thousand days of a journal of a million
// certificates read in milliseconds, where a scan of its rows would take a
// second. A certificate without a date comes last, as an empty date.
const char* const DatesWithRecordsSql =
    "WITH RECURSIVE Days(Day) AS ("
    "SELECT MAX(DatePresentTrain) FROM [VU45] WHERE [Deleted] = 0 "
    "UNION ALL SELECT (SELECT MAX(DatePresentTrain) FROM [VU45] WHERE DatePresentTrain < Day AND [Deleted] = 0) "
    "FROM Days WHERE Day IS NOT NULL) "
    "SELECT Day FROM Days WHERE Day IS NOT NULL "
    "UNION ALL SELECT NULL WHERE EXISTS (SELECT 1 FROM [VU45] WHERE DatePresentTrain IS NULL AND [Deleted] = 0)";

// An empty vector means no live certificates; nullopt means the query failed and was logged.
std::optional<std::vector<std::string>> TVoktDataBase::ListDates() {
    std::lock_guard hold(mutex_);
    try {
        // With live days 3, 5 and 9 the recursion yields 9, 5, 3 and then NULL, because no smaller
        // day is left. That NULL ends the recursion and is filtered out by the outer WHERE. The
        // last SELECT adds its own single NULL row only when a live certificate without a date
        // exists.
        auto rows = main_->Query(DatesWithRecordsSql);
        std::vector<std::string> dates;
        for (bool more = rows->First(); more; more = rows->Next()) {
            const std::string stored = rows->AsText(0);
            const auto date = ParseStoredDate(stored);
            // A stored text that does not parse as a date is listed as it stands rather than
            // dropped.
            dates.push_back(date ? ShownDate(*date) : stored);
        }
        return dates;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return std::nullopt;
    }
}

// Returns nullptr for a date that does not parse, a closed journal or a failed query; a day
// without certificates gives an empty list. The records carry only the columns selected here, and
// LoadDetails fills in the rest.
std::unique_ptr<TVU45ProxyList> TVoktDataBase::ListRecords(const std::string& shownDate) {
    const auto date = ParseShownDate(shownDate);
    std::lock_guard hold(mutex_);
    if (!date || !main_)
        return nullptr;
    try {
        auto rows = main_->QueryWith(
            "SELECT [ID], [AllOs], [TimePresentTrain], [DatePresentTrain], [TimeBeginWork], [DateBeginWork], "
            "[TimeEndWork], [DateEndWork], [TrainNumber], [Way], [OperatorName], [Smena] FROM [VU45] "
            "WHERE [DatePresentTrain] = ?  AND [Deleted] = 0 ORDER BY [TimeBeginWork] DESC",
            {StoredDate(*date)});
        auto list = std::make_unique<TVU45ProxyList>();
        list->Reserve(rows->RowCount());
        // Each column's field, found once for the whole day.
        std::vector<int> fields;
        if (rows->RowCount() > 0) {
            const TVU45Proxy names;
            // Column 0 is the id and goes to the record's constructor, so fields[0] belongs to
            // column 1. The loop over the rows uses the same shift of one.
            for (int c = 1; c < rows->ColumnCount(); ++c)
                fields.push_back(names.FieldIndex(rows->ColumnName(c)));
        }
        for (bool more = rows->First(); more; more = rows->Next()) {
            auto record = std::make_unique<TVU45Proxy>(rows->AsInteger(0));
            record->SetUnit(PressureUnit);
            for (int c = 1; c < rows->ColumnCount(); ++c)
                record->SetStoredValue(fields[size_t(c - 1)], CellText(*rows, c));
            list->Add(std::move(record));
        }
        return list;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return nullptr;
    }
}

// Takes no lock and catches nothing: LoadDetails holds the mutex, handles the exceptions and
// passes its scratch record.
void TVoktDataBase::ReadTable(TVU45Proxy& record) {
    auto rows = main_->QueryWith("SELECT PressOs, EnterOs, PressBlock FROM VU45PressTable WHERE VU45ID = ?",
                                 {record.ID});
    for (bool more = rows->First(); more; more = rows->Next())
        record.LoadTableRow({rows->AsText(0), rows->AsText(1), rows->AsText(2)});
}

// Reports no result. After a failure or a missing row DetailsLoaded stays false, so a later call
// tries again; once it is true, further calls return at once and leave the caller's edits alone.
void TVoktDataBase::LoadDetails(TVU45Proxy& record) {
    std::lock_guard hold(mutex_);
    if (record.DetailsLoaded || !main_)
        return;
    // Read into a scratch record first: a failure half-way must leave the
    // caller's record as it was.
    TVU45Proxy loaded(record.ID);
    loaded.SetUnit(PressureUnit);
    try {
        auto rows = main_->QueryWith("SELECT [ID], " + FieldColumnList() +
                                         "[Data], [MiHead], [MiEnd] FROM VU45 WHERE ID = ? AND [Deleted] = 0",
                                     {record.ID});
        // The certificate is gone or marked deleted; the caller's record keeps what it had.
        if (!rows->First())
            return;
        // The id takes column 0, so field i sits in column i + 1 and the three blobs follow at
        // VU45FieldCount + 1, + 2 and + 3. A change to the SELECT has to be matched here.
        for (int i = 0; i < VU45FieldCount; ++i)
            loaded.SetStoredValue(i, CellText(*rows, i + 1));
        const int data = VU45FieldCount + 1;
        loaded.Samples() = ParseSamples(FromBlob(rows->AsBlob(data)));
        *loaded.BlockSeries(0) = ParseSeries(FromBlob(rows->AsBlob(data + 1)));
        *loaded.BlockSeries(1) = ParseSeries(FromBlob(rows->AsBlob(data + 2)));
        ReadTable(loaded);
        // Picks the current comments only. UpdateRecord stamps DateModify on a comment row that an
        // edit replaces, so the older wordings stay in the table but are not loaded.
        auto comments = main_->QueryWith(
            "SELECT CommentID, Comment FROM [Comments] WHERE VU45_ID = ? AND Deleted = 0 AND DateModify IS NULL",
            {record.ID});
        for (bool more = comments->First(); more; more = comments->Next()) {
            auto comment = std::make_unique<TComment>(comments->AsInteger(0));
            comment->Text = comments->AsText(1);
            comment->VU45ID = record.ID;
            loaded.Comments.Add(std::move(comment));
        }
    } catch (const std::exception& e) {
        LogBase(e.what());
        return;
    }
    // The database work is over by now, so a failed query can no longer leave the record half
    // filled.
    record.SetUnit(PressureUnit);
    for (int i = 0; i < VU45FieldCount; ++i)
        record.SetStoredValue(i, loaded.GetField(i).Value);
    record.Samples() = std::move(loaded.Samples());
    *record.BlockSeries(0) = std::move(*loaded.BlockSeries(0));
    *record.BlockSeries(1) = std::move(*loaded.BlockSeries(1));
    record.ReplaceTableRows(loaded.TableRows());
    record.Comments.CopyFrom(loaded.Comments);
    // Has to follow the replacement of the rows: it sets the point from which UpdateRecord counts
    // rows as new. Without it the loaded rows would be inserted a second time.
    record.MarkTableStored();
    record.DetailsLoaded = true;
}

// The record must already carry its new id, as each comment row is tied to it. Without `transfer`
// only comments with a negative id are written, and their new ids go into `newIds` instead of the
// comments, since the transaction may still fail. With `transfer` all comments are written and
// `newIds` stays empty.
void TVoktDataBase::SaveComments(TVU45Proxy& record, bool transfer, TJournalTransaction& transaction,
                                 std::vector<std::pair<TComment*, int64_t>>& newIds) {
    if (transfer) {
        // Full history, in row order so that an older row is stored before
        // the row that refers to it; references follow the new ids.
        std::vector<std::pair<int64_t, int64_t>> idMap;
        for (int i = 0; i < record.Comments.Count(); ++i) {
            const TComment* c = record.Comments.Item(i);
            TSQLiteParam ref = std::monostate{};
            if (c->RefCommentID >= 0) {
                int64_t target = c->RefCommentID;
                // Say archived comments 7 and 9 are stored as 41 and 42, and 9 refers to 7. The
                // map then holds the pair 7, 41 when 9 is reached, and its reference is written as
                // 41.
                for (const auto& [from, to] : idMap)
                    if (from == c->RefCommentID)
                        target = to;
                ref = target;
            }
            // Worked out once, before either write, so that both journals store the same time even
            // when the clock supplies it.
            const TSQLiteParam created = c->DateCreate.empty() ? NowDateTimeText() : c->DateCreate;
            // NULL rather than empty text, because LoadDetails recognises a current comment by
            // DateModify IS NULL.
            const TSQLiteParam modified =
                c->DateModify.empty() ? TSQLiteParam(std::monostate{}) : TSQLiteParam(c->DateModify);
            main_->ExecuteWith(
                "INSERT INTO [Comments] (Comment, VU45_ID, Deleted, RefCommentID, DateCreate, DateModify) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {c->Text, record.ID, c->Deleted, ref, created, modified});
            // Must be read before the next insert into the journal, which would replace it.
            const int64_t id = main_->LastInsertId();
            transaction.OnMirror([&](TSQLiteDatabase& m) {
                m.ExecuteWith(
                    "INSERT INTO [Comments] (CommentID, Comment, VU45_ID, Deleted, RefCommentID, DateCreate, DateModify) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?)",
                    {id, c->Text, record.ID, c->Deleted, ref, created, modified});
            });
            idMap.emplace_back(c->ID, id);
        }
        return;
    }
    for (int i = 0; i < record.Comments.Count(); ++i) {
        TComment* c = record.Comments.Item(i);
        // A comment with an id of 0 or more counts as stored already.
        if (c->ID >= 0)
            continue;
        const int64_t id = InsertNewComment(*main_, c->Text, record.ID, c->DateCreate, std::nullopt, std::nullopt);
        transaction.OnMirror([&](TSQLiteDatabase& m) {
            InsertNewComment(m, c->Text, record.ID, c->DateCreate, std::nullopt, id);
        });
        newIds.emplace_back(c, id);
    }
}

// Inserts the record as a new row whatever id it had, and gives it the new id. On failure it logs,
// restores the old id and returns false.
bool TVoktDataBase::SaveRecord(TVU45Proxy& record, bool transfer) {
    std::lock_guard hold(mutex_);
    if (!main_)
        return false;
    // Records coming back from the archive go to the mirror too: a mirror
    // that lacks them would, once restored, drop them for good.
    const int64_t previousId = record.ID;
    std::vector<std::pair<TComment*, int64_t>> newIds;
    if (batch_ && !batch_->Active()) {
        // An earlier failure rolled the batch back; writing on outside a
        // transaction would commit records one by one.
        LogBase("[SaveRecord] - the batch transaction was rolled back");
        return false;
    }
    try {
        // Stays null inside a batch, where Writer returns the shared transaction. Only a
        // transaction begun here is ended here; a batch is left open for EndBatch.
        std::unique_ptr<TJournalTransaction> own;
        TJournalTransaction& transaction = Writer(own);
        const std::string insert = InsertRecordSql(record);
        // The deleted mark is carried over only on transfer; otherwise the row is stored as live,
        // whatever the record says.
        TSQLiteParams params = InsertRecordParams(record, TBlobTexts(record), transfer && record.Deleted);
        main_->ExecuteWith(insert, params);
        // Set before the table rows and comments are written, because they take it as their
        // certificate id.
        record.ID = main_->LastInsertId();
        InsertTableRows(*main_, record, record.ID);
        // Fills the slot that was NULL for the journal, so the same statement gives the mirror's
        // row the same id.
        params[0] = record.ID;
        transaction.OnMirror([&](TSQLiteDatabase& m) {
            m.ExecuteWith(insert, params);
            InsertTableRows(m, record, record.ID);
        });
        SaveComments(record, transfer, transaction, newIds);
        NotePending(transaction, record.ID);
        if (own)
            EndWrite(*own);
    } catch (const std::exception& e) {
        // One failed record undoes the whole batch. Later calls then stop at the check above, and
        // EndBatch throws.
        LogBase(e.what());
        if (batch_)
            batch_->Rollback();
        record.ID = previousId;
        return false;
    }
    // Reached only when nothing has thrown, so a failed save leaves new comments with negative ids
    // and a retry writes them again.
    for (auto& [comment, id] : newIds) {
        comment->ID = id;
        comment->VU45ID = record.ID;
    }
    record.MarkTableStored();
    return true;
}

bool TVoktDataBase::UpdateRecord(TVU45Proxy& record) {
    std::lock_guard hold(mutex_);
    if (!main_)
        return false;
    // Collects only the modified fields. If Way and Smena changed, the text is "[Way] = ?, [Smena]
    // = ?", with the values in `params` in the same order.
    std::string assignments;
    TSQLiteParams params;
    for (int i = 0; i < record.FieldCount(); ++i) {
        const TField f = record.GetField(i);
        if (!f.Modified)
            continue;
        assignments += (assignments.empty() ? "[" : ", [") + f.Name + "] = ?";
        params.push_back(TextOrNull(f.Value));
    }
    // Comment changes are applied to the record only once both journals
    // have committed them.
    struct TApplied {
        TComment* Comment;
        int64_t NewId;        // -1: dropped from the list
        std::string Created;
    };
    std::vector<TApplied> applied;
    try {
        std::unique_ptr<TJournalTransaction> own;
        TJournalTransaction& transaction = Writer(own);
        // Serves writes that create no id needed afterwards. New comments do not go through it,
        // because the mirror's insert needs the id that the journal's insert has just produced.
        auto both = [&](auto&& write) {
            write(*main_);
            transaction.OnMirror(write);
        };
        // With no modified field the statement would have an empty SET list, which is not valid
        // SQL.
        if (!assignments.empty())
            both([&](TSQLiteDatabase& db) {
                db.ExecuteWith("UPDATE [VU45] SET " + assignments + " WHERE ID = " + std::to_string(record.ID), params);
            });
        // Only the rows added since loading: the loaded ones are stored
        // already and would be doubled.
        if (record.TableChanged)
            both([&](TSQLiteDatabase& db) { InsertTableRows(db, record, record.ID, record.StoredTableRows()); });
        // A negative id means a new comment, Changed with Deleted a removed one, and Changed alone
        // an edited one. A stored comment without Changed causes no write.
        for (int i = 0; i < record.Comments.Count(); ++i) {
            TComment* c = record.Comments.Item(i);
            if (c->ID < 0) {
                const int64_t id = InsertNewComment(*main_, c->Text, record.ID, c->DateCreate, std::nullopt, std::nullopt);
                transaction.OnMirror([&](TSQLiteDatabase& m) {
                    InsertNewComment(m, c->Text, record.ID, c->DateCreate, std::nullopt, id);
                });
                applied.push_back({c, id, c->DateCreate});
            } else if (c->Changed && c->Deleted) {
                // The row stays in the table with its mark and time; only the list in memory loses
                // the comment, further down.
                both([&](TSQLiteDatabase& db) {
                    db.ExecuteWith("UPDATE [Comments] SET Deleted = ?, DateModify = ? WHERE CommentID = ?",
                                   {true, c->DateModify, c->ID});
                });
                applied.push_back({c, -1, {}});
            } else if (c->Changed) {
                // An edit never overwrites the old text. If comment 12 is edited, row 12 only gets
                // its DateModify, and the new text goes into a new row, say 13, whose RefCommentID
                // is 12. LoadDetails then shows 13 alone, while the chain of references keeps the
                // history.
                const std::string modified = c->DateModify.empty() ? NowDateTimeText() : c->DateModify;
                both([&](TSQLiteDatabase& db) {
                    db.ExecuteWith("UPDATE [Comments] SET DateModify = ? WHERE CommentID = ?", {modified, c->ID});
                });
                const std::string created = NowDateTimeText();
                const int64_t id = InsertNewComment(*main_, c->Text, record.ID, created, c->ID, std::nullopt);
                transaction.OnMirror([&](TSQLiteDatabase& m) {
                    InsertNewComment(m, c->Text, record.ID, created, c->ID, id);
                });
                applied.push_back({c, id, created});
            }
        }
        NotePending(transaction, record.ID);
        if (own)
            EndWrite(*own);
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
    record.ClearModified();
    record.MarkTableStored();
    for (const TApplied& a : applied) {
        if (a.NewId < 0) {
            record.Comments.Remove(a.Comment->ID);
            continue;
        }
        // The same object now stands for the new row, so a further edit will refer to this id and
        // not to the replaced one.
        a.Comment->ID = a.NewId;
        a.Comment->VU45ID = record.ID;
        a.Comment->DateCreate = a.Created;
        // Emptied so that the next edit does not reuse the old time. Changed is reset for a like
        // reason: left set, the next update would store the same text as yet another row.
        a.Comment->DateModify.clear();
        a.Comment->Changed = false;
    }
    return true;
}

// Only sets the mark; the pressure table and comments keep their rows. ListDates, ListRecords and
// LoadDetails skip marked certificates. Unlike SaveRecord and UpdateRecord, it lets exceptions
// through to the caller.
void TVoktDataBase::MarkDeleted(const TVU45Proxy& record) {
    std::lock_guard hold(mutex_);
    auto mark = [&](TSQLiteDatabase& db) { db.ExecuteWith("UPDATE[VU45] SET [Deleted] = 1 WHERE ID = ?", {record.ID}); };
    std::unique_ptr<TJournalTransaction> own;
    TJournalTransaction& transaction = Writer(own);
    mark(*main_);
    transaction.OnMirror(mark);
    NotePending(transaction, record.ID);
    if (own)
        EndWrite(*own);
}

// Counts certificates marked deleted too, as there is no filter on the mark. Exceptions reach the
// caller.
int64_t TVoktDataBase::CountRecords() {
    std::lock_guard hold(mutex_);
    auto rows = main_->Query("SELECT COUNT(ID) AS RowCount FROM VU45");
    return rows->First() ? rows->AsInteger(0) : 0;
}

// Certificates marked deleted count towards the range as well. `range` is assigned only when both
// ends parse, so on false it keeps its earlier value.
bool TVoktDataBase::DateRange(TDateRange& range) {
    std::lock_guard hold(mutex_);
    try {
        auto rows = main_->Query(
            "SELECT MIN(DatePresentTrain) AS dateStart, MAX(DatePresentTrain) as dateEnd FROM VU45");
        // MIN and MAX return one row even over an empty table, with both values NULL. This check
        // alone therefore does not detect an empty journal, and both dates are tested below.
        if (!rows->First())
            return false;
        const auto first = ParseStoredDate(rows->AsText(0));
        const auto last = ParseStoredDate(rows->AsText(1));
        if (!first || !last) {
            LogBase("[DateRange] - '" + rows->AsText(0) + "', '" + rows->AsText(1) + "' is not a valid date");
            return false;
        }
        range = {*first, *last};
        return true;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

// Keeps the mutex locked after returning, until EndBatch, so other threads wait for the whole
// batch. Saves and updates on the calling thread lock it again, which requires a recursive mutex,
// and EndBatch must run on that same thread.
void TVoktDataBase::BeginBatch() {
    std::unique_lock hold(mutex_);
    batch_ = BeginWrite();
    // Handed over last: if BeginWrite throws, the local lock is released on the way out and no
    // batch is left holding it.
    batchHold_ = std::move(hold);
}

void TVoktDataBase::EndBatch() {
    std::lock_guard hold(mutex_);
    // Both members are emptied before anything can throw, so the object is out of batch mode
    // however this ends. Locals are destroyed in reverse order: the transaction goes first and the
    // batch's lock after it, so no other thread gets in while the transaction is still open.
    const auto release = std::move(batchHold_);
    const std::unique_ptr<TJournalTransaction> batch = std::move(batch_);
    if (!batch || !batch->Active())
        throw ESQLiteException("The batch transaction was rolled back");
    EndWrite(*batch);
}

// Call with the mutex held. `own` is filled only outside a batch, which is how callers know
// whether to call EndWrite. It must outlive the returned reference, because it owns that
// transaction.
TJournalTransaction& TVoktDataBase::Writer(std::unique_ptr<TJournalTransaction>& own) {
    if (batch_)
        return *batch_;
    own = BeginWrite();
    return *own;
}

// Runs the same function on each database, the journal first; if that throws, the mirror is not
// touched. It opens no transaction itself and does not go through Writer.
void TVoktDataBase::OnBoth(const std::function<void(TSQLiteDatabase&)>& write) {
    std::lock_guard hold(mutex_);
    write(*main_);
    if (MirrorActive())
        write(*mirror_);
}

}  // namespace journal
