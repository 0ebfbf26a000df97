#include "ArchiveCopy.h"

#include "JournalLog.h"
#include "RecordSql.h"
#include "journal/Exceptions.h"
#include "journal/JournalPrompts.h"
#include "journal/SQLiteDatabase.h"
#include "journal/VoktDataBase.h"

#include "app/Settings.h"

namespace journal {

namespace {

constexpr int StepRecords = 1000;

// The journal attached to the archive's connection as [Source] for the
// length of the copy; detached on the way out, after the archive's
// transaction has ended.
class TAttachedJournal {
public:
    TAttachedJournal(TSQLiteDatabase& archive, TVoktDataBase& journal) : archive_(archive) {
        const app::TVoktSettings& settings = journal.Settings();
        // The key is bound, never written into the text an error would quote.
        archive_.ExecuteWith("ATTACH DATABASE ? AS [Source] KEY ?",
                             {journal.Path(), settings.CryptDB ? settings.CryptKey : std::string()});
    }
    ~TAttachedJournal() {
        try {
            archive_.Execute("DETACH DATABASE [Source]");
        } catch (const std::exception& e) {
            LogBase(e.what());
        }
    }
    TAttachedJournal(const TAttachedJournal&) = delete;
    TAttachedJournal& operator=(const TAttachedJournal&) = delete;

private:
    TSQLiteDatabase& archive_;
};

int64_t Value(TSQLiteDatabase& db, const std::string& sql, const TSQLiteParams& params = {}) {
    auto rows = db.QueryWith(sql, params);
    return rows->First() && !rows->IsNull(0) ? rows->AsInteger(0) : 0;
}

// The id after which the archive's next rows are numbered.
int64_t LastId(TSQLiteDatabase& archive, const char* table, const char* key) {
    return std::max(Value(archive, std::string("SELECT MAX([") + key + "]) FROM main.[" + table + "]"),
                    Value(archive, "SELECT seq FROM main.sqlite_sequence WHERE name = ?", {std::string(table)}));
}

// The next journal ids of the view, after `after` and up to `last`.
std::vector<int64_t> NextIds(TVoktDataBase& journal, int64_t after, int64_t last) {
    try {
        const auto hold = journal.Hold();
        auto rows = journal.Main()->QueryWith(
            "SELECT ID FROM Transfer WHERE ID > ? AND ID <= ? ORDER BY ID LIMIT " + std::to_string(StepRecords),
            {after, last});
        std::vector<int64_t> ids;
        for (bool more = rows->First(); more; more = rows->Next())
            ids.push_back(rows->AsInteger(0));
        return ids;
    } catch (const std::exception& e) {
        LogBase(e.what());
        throw EVoktDataBaseException("Не удалось прочитать данные для переноса.");
    }
}

// One step: the records, their table rows, their comments with the
// references between them moved by the same offset as the comments.
void CopyStep(TSQLiteDatabase& archive, const std::vector<int64_t>& ids) {
    std::string list;
    for (int64_t id : ids)
        list += (list.empty() ? "" : ", ") + std::to_string(id);
    const std::string fields = FieldColumnList();
    const int64_t shift = LastId(archive, "VU45", "ID") + 1 - ids.front();
    archive.ExecuteWith("INSERT INTO main.[VU45] ([ID], " + fields + "[Data], [MiHead], [MiEnd], [Deleted]) "
                        "SELECT [ID] + ?, " + fields + "[Data], [MiHead], [MiEnd], [Deleted] "
                        "FROM [Source].[VU45] WHERE [ID] IN (" + list + ") ORDER BY [ID]",
                        {shift});
    if (archive.RowsChanged() != int(ids.size()))
        throw EVoktDataBaseException("Не удалось прочитать данные для переноса.");
    archive.ExecuteWith("INSERT INTO main.[VU45PressTable] (PressOs, EnterOs, PressBlock, VU45ID) "
                        "SELECT PressOs, EnterOs, PressBlock, VU45ID + ? FROM [Source].[VU45PressTable] "
                        "WHERE VU45ID IN (" + list + ") ORDER BY [ID]",
                        {shift});
    const std::string comments = "SELECT CommentID FROM [Source].[Comments] WHERE VU45_ID IN (" + list + ")";
    const int64_t first = Value(archive, "SELECT MIN(CommentID) FROM (" + comments + ")");
    if (first == 0)
        return;
    const int64_t commentShift = LastId(archive, "Comments", "CommentID") + 1 - first;
    archive.ExecuteWith(
        "INSERT INTO main.[Comments] (CommentID, Comment, VU45_ID, Deleted, RefCommentID, DateCreate, DateModify) "
        "SELECT CommentID + ?, Comment, VU45_ID + ?, Deleted, "
        "CASE WHEN RefCommentID IN (" + comments + ") THEN RefCommentID + ? ELSE RefCommentID END, "
        "DateCreate, DateModify FROM [Source].[Comments] WHERE VU45_ID IN (" + list + ") ORDER BY CommentID",
        {commentShift, shift, commentShift});
}

}  // namespace

void CopyTransferToArchive(TVoktDataBase& journal, TVoktDataBase& archive, std::vector<int64_t>& ids,
                           IJournalPrompts& prompts) {
    TSQLiteDatabase& db = *archive.Main();
    TAttachedJournal attached(db, journal);
    TSQLiteTransaction transaction(db);
    // The archive reads the journal as it stood here: taken while no write of
    // the journal is under way, it holds every record up to `last` whole.
    int64_t last = 0;
    {
        const auto hold = journal.Hold();
        last = Value(db, "SELECT MAX(ID) FROM [Source].[VU45]");
    }
    for (std::vector<int64_t> step = NextIds(journal, 0, last); !step.empty();
         step = NextIds(journal, step.back(), last)) {
        CopyStep(db, step);
        ids.insert(ids.end(), step.begin(), step.end());
        prompts.ProgressPosition(uint64_t(ids.size()));
    }
    transaction.Commit();
}

}  // namespace journal
