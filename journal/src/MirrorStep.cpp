// Keeping the mirror in step with the journal. Every write notes the ids of
// the certificates it touched in [MirrorPending], inside the journal's own
// transaction and the mirror's; the next write clears the notes on both.
// When the journal committed and the mirror did not (a crash between the
// two commits, a mirror that failed), the journal's notes differ from the
// mirror's: those certificates are then copied whole from the journal to the
// mirror, at the next write or at the next start.
#include "journal/VoktDataBase.h"
#include "MirrorStep.h"

#include "JournalLog.h"
#include "RecordSql.h"
#include "journal/SQLiteDatabase.h"

#include <set>

namespace journal {

namespace {

const char* const CreateMarksSql =
    "CREATE TABLE IF NOT EXISTS [MirrorPending] ([Seq] INTEGER PRIMARY KEY AUTOINCREMENT, "
    "[RecordID] INTEGER NOT NULL)";
const char* const ClearMarksSql = "DELETE FROM [MirrorPending]";
const char* const NoteMarkSql = "INSERT INTO [MirrorPending] ([RecordID]) VALUES (?)";

// (Seq, RecordID) of every note: the sequence tells one write's notes from
// an earlier write's on the same certificate.
std::vector<std::pair<int64_t, int64_t>> ReadMarks(TSQLiteDatabase& db) {
    auto rows = db.Query("SELECT [Seq], [RecordID] FROM [MirrorPending] ORDER BY [Seq]");
    std::vector<std::pair<int64_t, int64_t>> marks;
    for (bool more = rows->First(); more; more = rows->Next())
        marks.emplace_back(rows->AsInteger(0), rows->AsInteger(1));
    return marks;
}

TSQLiteParam ParamOf(const TSQLiteTable& rows, int column) {
    if (rows.IsNull(column))
        return std::monostate{};
    switch (rows.ColumnType(column)) {
    case TSQLiteType::Integer: return rows.AsInteger(column);
    case TSQLiteType::Float: return rows.AsFloat(column);
    case TSQLiteType::Blob: {
        auto blob = rows.AsBlob(column);
        return blob ? TSQLiteParam(std::move(*blob)) : TSQLiteParam(TBlob{});
    }
    default: return rows.AsText(column);
    }
}

// Copies every row `select` finds in `from` into `table` of `to`, under the
// same column names and ids.
void CopyRows(TSQLiteDatabase& from, TSQLiteDatabase& to, const std::string& table, const std::string& columns,
              const std::string& condition, int64_t id) {
    auto rows = from.QueryWith("SELECT " + columns + " FROM [" + table + "] WHERE " + condition, {id});
    if (rows->RowCount() == 0)
        return;
    std::string marks;
    for (int c = 0; c < rows->ColumnCount(); ++c)
        marks += c == 0 ? "?" : ", ?";
    const std::string insert = "INSERT INTO [" + table + "] (" + columns + ") VALUES (" + marks + ")";
    for (bool more = rows->First(); more; more = rows->Next()) {
        TSQLiteParams params;
        params.reserve(size_t(rows->ColumnCount()));
        for (int c = 0; c < rows->ColumnCount(); ++c)
            params.push_back(ParamOf(*rows, c));
        to.ExecuteWith(insert, params);
    }
}

// Makes the mirror's copy of one certificate the journal's: its rows are
// replaced whole (or removed, when the journal no longer has it).
void CopyRecordWhole(TSQLiteDatabase& from, TSQLiteDatabase& to, int64_t id) {
    to.ExecuteWith("DELETE FROM [VU45PressTable] WHERE VU45ID = ?", {id});
    to.ExecuteWith("DELETE FROM [Comments] WHERE VU45_ID = ?", {id});
    to.ExecuteWith("DELETE FROM [VU45] WHERE ID = ?", {id});
    CopyRows(from, to, "VU45", "[ID], " + FieldColumnList() + "[Data], [MiHead], [MiEnd], [Deleted]", "ID = ?", id);
    CopyRows(from, to, "VU45PressTable", "[ID], [PressOs], [EnterOs], [PressBlock], [VU45ID]", "VU45ID = ?", id);
    CopyRows(from, to, "Comments",
             "[CommentID], [Comment], [VU45_ID], [Deleted], [RefCommentID], [DateCreate], [DateModify]",
             "VU45_ID = ? ORDER BY CommentID", id);
}

int64_t NewestMark(const std::string& path, const std::string& key) {
    TSQLiteDatabase db;
    db.Open(path, false);
    if (!key.empty())
        db.Key(key);
    auto rows = db.Query("SELECT MAX([Seq]) FROM [MirrorPending]");
    return rows->First() ? rows->AsInteger(0) : 0;
}

}  // namespace

bool JournalAheadOfMirror(const std::string& journalPath, const std::string& mirrorPath, const std::string& key) {
    try {
        return NewestMark(journalPath, key) > NewestMark(mirrorPath, key);
    } catch (const std::exception& e) {
        LogBase(e.what());
        return false;
    }
}

void TVoktDataBase::PrepareMirrorMarks() {
    try {
        main_->Execute(CreateMarksSql);
        if (MirrorActive())
            mirror_->Execute(CreateMarksSql);
    } catch (const std::exception& e) {
        // a journal that cannot take the table cannot take a write either
        LogBase(e.what());
    }
}

std::unique_ptr<TJournalTransaction> TVoktDataBase::BeginWrite() {
    if (mirrorBehind_ && MirrorActive())
        CatchUpMirror();
    const bool mirror = MirrorActive() && !mirrorBehind_;
    auto transaction = std::make_unique<TJournalTransaction>(*main_, mirror ? mirror_.get() : nullptr);
    // Notes are kept only for a mirror that is kept: with back-up off the
    // mirror is left behind on purpose, and the start compares it as it is.
    noting_ = !archive_ && MirrorActive();
    // While the mirror is behind, the notes gather every certificate it
    // missed; otherwise the last write's notes are done with.
    if (noting_ && !mirrorBehind_) {
        main_->Execute(ClearMarksSql);
        transaction->OnMirror([](TSQLiteDatabase& m) { m.Execute(ClearMarksSql); });
    }
    return transaction;
}

void TVoktDataBase::NotePending(TJournalTransaction& transaction, int64_t recordId) {
    if (!noting_)
        return;
    main_->ExecuteWith(NoteMarkSql, {recordId});
    transaction.OnMirror([recordId](TSQLiteDatabase& m) { m.ExecuteWith(NoteMarkSql, {recordId}); });
}

void TVoktDataBase::EndWrite(TJournalTransaction& transaction) {
    transaction.Commit();
    if (transaction.MirrorFailed() && !mirrorBehind_) {
        mirrorBehind_ = true;
        LogBase("Резервная копия журнала отстала: записи будут перенесены в неё при следующей записи.");
    }
}

bool TVoktDataBase::CatchUpMirror() {
    try {
        std::set<int64_t> ids;
        for (const auto& [seq, id] : ReadMarks(*main_))
            ids.insert(id);
        {
            TSQLiteTransaction copy(*mirror_);
            for (int64_t id : ids)
                CopyRecordWhole(*main_, *mirror_, id);
            copy.Commit();
        }
        // The journal's notes go first: a crash before the mirror's leaves
        // the two differing, and the next start copies nothing twice.
        TJournalTransaction clear(*main_, mirror_.get());
        main_->Execute(ClearMarksSql);
        clear.OnMirror([](TSQLiteDatabase& m) { m.Execute(ClearMarksSql); });
        clear.Commit();
        if (clear.MirrorFailed())
            return false;
        mirrorBehind_ = false;
        return true;
    } catch (const std::exception& e) {
        LogBase(std::string("Не удалось перенести записи в резервную копию журнала: ") + e.what());
        mirrorBehind_ = true;
        return false;
    }
}

void TVoktDataBase::BringMirrorInStep() {
    if (archive_ || !MirrorActive())
        return;
    try {
        if (ReadMarks(*main_) == ReadMarks(*mirror_))
            return;
    } catch (const std::exception& e) {
        LogBase(e.what());
        return;
    }
    LogBase("Резервная копия журнала отстала: записи переносятся в неё из журнала.");
    CatchUpMirror();
}

}  // namespace journal
