#include "WriteAheadLog.h"

#include "JournalLog.h"
#include "journal/SQLiteDatabase.h"

#include "platform/Paths.h"

#include <filesystem>

namespace journal {

void UseWriteAheadLog(TSQLiteDatabase& db) {
    auto mode = db.Query("PRAGMA journal_mode = WAL");
    if (!mode->First() || mode->AsText(0) != "wal")
        throw ESQLiteException("Failed to switch \"" + db.FileName() + "\" to a write-ahead log");
    // FULL: a save reported done is on the disk, not only in the page cache.
    db.Execute("PRAGMA synchronous = FULL");
    // A long test writes some 300 pages: folding the log every 8000 pages
    // instead of 1000 spares most saves the two syncs of a fold.
    db.Query("PRAGMA wal_autocheckpoint = 8000");
}

void UsePageMap(TSQLiteDatabase& db) {
    db.Execute("PRAGMA auto_vacuum = INCREMENTAL");
}

bool FoldLog(TSQLiteDatabase& db) {
    try {
        // Answers (busy, frames in the log, frames folded).
        auto rows = db.Query("PRAGMA wal_checkpoint(TRUNCATE)");
        if (rows->First() && rows->AsInteger(0) == 0)
            return true;
        LogBase("Не удалось перенести журнал записи в файл \"" + db.FileName() + "\": файл занят");
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
    return false;
}

void FoldLog(const std::string& path, const std::string& key) {
    if (!platform::FileExists(path + "-wal"))
        return;
    try {
        TSQLiteDatabase db;
        db.Open(path, false);
        if (!key.empty())
            db.Key(key);
        // The first read opens the log and replays it; a connection that
        // has read nothing yet takes the file for one without a log.
        db.Query("SELECT COUNT(*) FROM sqlite_master");
        FoldLog(db);
    } catch (const std::exception& e) {
        LogBase(e.what());
    }
}

void RemoveSideFiles(const std::string& path) {
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::error_code ignored;
        std::filesystem::remove(path + suffix, ignored);
    }
}

}  // namespace journal
