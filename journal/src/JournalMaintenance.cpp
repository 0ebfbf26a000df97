/*
 * Moves records between the journal and its archive, compacts the journal and switches its mirror
 * copy on or off. Both moves follow one order: prepare the set of records to move, count it, copy,
 * drop the set, and delete the copied ids from the side they came from. Deletion comes after the
 * copy because the two databases are changed separately, and a failure in between must not lose
 * records. The ids gathered while copying tie the steps together, since they name exactly what may
 * be deleted. Exceptions inside the moves are logged and shown to the user, and the caller gets a
 * result instead.
 */
#include "journal/JournalMaintenance.h"

#include "JournalLog.h"
#include "journal/JournalPrompts.h"
#include "journal/SQLiteDatabase.h"
#include "journal/VoktDataBase.h"
#include "ArchiveCopy.h"
#include "WriteAheadLog.h"

#include "app/Settings.h"
#include "platform/FileCopy.h"
#include "platform/Paths.h"

#include <cstring>
#include <filesystem>

namespace journal {

namespace {

// Closes the progress window whatever way the operation ends.
class TProgressWindow {
public:
    TProgressWindow(IJournalPrompts& prompts, uint64_t total) : prompts_(prompts) { prompts_.ProgressStart(total); }
    ~TProgressWindow() { prompts_.ProgressEnd(); }
    TProgressWindow(const TProgressWindow&) = delete;
    TProgressWindow& operator=(const TProgressWindow&) = delete;

private:
    IJournalPrompts& prompts_;
};

// Copies the records of the source's view into the destination as
// transfers, page by page; the ids copied are appended to `ids`. Stops at
// the first record the destination refuses.
void CopyRecords(TVoktDataBase& source, TVoktDataBase& destination, int64_t count,
                 std::vector<int64_t>& ids, IJournalPrompts& prompts) {
    // Pages are found by offset, so the source's set has to stay unchanged until the loop ends.
    // That is why the caller deletes the copied records afterwards and not one by one.
    for (int64_t offset = 0; offset < count; offset += TransferPageSize) {
        if (!source.LoadTransferPage(TransferPageSize, offset, true))
            throw EVoktDataBaseException("Не удалось прочитать данные для переноса.");
        TVU45ProxyList& page = source.TransferList();
        for (int i = 0; i < page.Count(); ++i) {
            TVU45Proxy& record = *page.Item(i);
            // Taken before the save, so that the list and the error text carry the source's id
            // whatever the save does to the record.
            const int64_t sourceId = record.ID;
            if (!destination.SaveRecord(record, true))
                throw EVoktDataBaseException("Не удалось сохранить запись " + std::to_string(sourceId) + ".");
            // Added only after a successful save: the caller deletes these ids from the source.
            ids.push_back(sourceId);
            prompts.ProgressPosition(uint64_t(ids.size()));
        }
    }
    source.TransferList().Clear();
}

// A file that is missing or cannot be removed is not reported.
void RemoveFile(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

// Done stays false when the user declines, when there is nothing in the journal, when the range is
// refused and on errors. An empty selection counts as done, with Moved at 0.
TTransferResult MoveToArchive(TVoktDataBase& journal, const TDate& first, const TDate& last) {
    IJournalPrompts& prompts = journal.Prompts();
    TTransferResult result;
    try {
        if (journal.CountRecords() == 0) {
            prompts.ShowInfo("Отсутствуют данные для переноса в ахив.");
            return result;
        }
        if (!prompts.Confirm("Вы действительно хотите перенести данные в архив?"))
            return result;
        // Equal days pass, so a single day can be moved.
        if (DayNumber(first) > DayNumber(last)) {
            prompts.ShowError("Не корректный диапазон дат.");
            return result;
        }
        if (!journal.PrepareTransfer(first, last))
            return result;
        const auto count = journal.CountTransfer("[GetCountTransfer] ");
        // A count that could not be had is treated like zero: the prepared set is dropped again
        // and nothing is copied.
        if (!count || *count <= 0) {
            journal.DropTransfer(true);
            result.Done = true;
            return result;
        }
        std::vector<int64_t> ids;
        {
            // The block closes the archive and then the progress window before the result is
            // filled in.
            TProgressWindow progress(prompts, uint64_t(*count));
            TVoktDataBase archive(journal.Settings().ArhiveDB, journal.Settings(), prompts);
            archive.OpenArchive();
            archive.PressureUnit = journal.PressureUnit;
            // A move that fails part-way keeps nothing in the archive: the
            // copy is one transaction of the archive, rolled back, while the
            // journal still holds every record. Committing the copied part
            // would double it in the archive at the next move.
            CopyTransferToArchive(journal, archive, ids, prompts);
            // Only now, with the archive committed, do the records leave
            // the journal.
            prompts.ProgressText("Удаление данных...");
            journal.DropTransfer(true);
            journal.DeleteRecords(ids);
            // Compacting is left out for small moves, those of no more than one page.
            if (ids.size() > size_t(TransferPageSize)) {
                prompts.ProgressText("Сжатие базы...");
                journal.Vacuum();
            }
        }
        result.Done = true;
        result.Moved = int64_t(ids.size());
    } catch (const std::exception& e) {
        LogBase(e.what());
        // The page may still hold loaded records when the move breaks off.
        journal.TransferList().Clear();
        prompts.ShowError(e.what());
    }
    return result;
}

// No value means the dates could not be read and the user has already been told why. An empty list
// is a valid answer, so callers must tell the two apart.
std::optional<std::vector<std::string>> ArchiveDates(TVoktDataBase& journal) {
    const std::string path = platform::ResolvePath(journal.Settings().ArhiveDB);
    if (!platform::FileExists(path)) {
        journal.Prompts().ShowError("Не удалось найти файл архива.");
        return std::nullopt;
    }
    try {
        TVoktDataBase archive(journal.Settings().ArhiveDB, journal.Settings(), journal.Prompts());
        archive.OpenArchive();
        return archive.ListDates();
    } catch (const std::exception& e) {
        journal.Prompts().ShowError(e.what());
        return std::nullopt;
    }
}

TTransferResult RestoreFromArchive(TVoktDataBase& journal, const std::vector<std::string>& days) {
    IJournalPrompts& prompts = journal.Prompts();
    TTransferResult result;
    const std::string path = platform::ResolvePath(journal.Settings().ArhiveDB);
    if (!platform::FileExists(path)) {
        prompts.ShowError("Не удалось найти файл архива.");
        return result;
    }
    // Every day is parsed before the archive is opened, so one bad date ends the restore with
    // nothing touched.
    std::vector<TDate> dates;
    for (const std::string& day : days) {
        const auto date = ParseShownDate(day);
        if (!date) {
            prompts.ShowError("Не корректная дата: " + day);
            return result;
        }
        dates.push_back(*date);
    }
    if (dates.empty()) {
        prompts.ShowError("Не выбрана не одна дата.");
        return result;
    }
    // Declared outside the try block, together with the ids, because the handler at the end still
    // needs both: one to drop the prepared set, the other to report how many records were
    // restored.
    TVoktDataBase archive(journal.Settings().ArhiveDB, journal.Settings(), prompts);
    std::vector<int64_t> ids;
    try {
        archive.OpenArchive();
        archive.PressureUnit = journal.PressureUnit;
        if (!archive.PrepareRestore(dates))
            return result;
        const auto count = archive.CountTransfer("[GetCountRestore] ");
        if (!count || *count <= 0) {
            archive.DropTransfer(false);
            prompts.ShowInfo("Нет данных для восстановления.");
            return result;
        }
        TProgressWindow progress(prompts, uint64_t(*count));
        // The batch must be ended on both ways out of the copy, before the prepared set is dropped
        // and the records are deleted.
        archive.BeginBatch();
        try {
            CopyRecords(archive, journal, *count, ids, prompts);
        } catch (...) {
            // Records already restored are in the journal: take them out of
            // the archive so that a second restore does not double them.
            archive.EndBatch();
            archive.DropTransfer(false);
            archive.DeleteRecords(ids);
            // Passed on to the outer handler, which logs and shows the error. If the third record
            // is refused, the first two are in the journal and deleted from the archive, and the
            // result is Moved 2 with Done false.
            throw;
        }
        archive.EndBatch();
        prompts.ProgressText("Удаление данных...");
        archive.DropTransfer(false);
        archive.DeleteRecords(ids);
        if (ids.size() > size_t(TransferPageSize)) {
            prompts.ProgressText("Сжатие базы...");
            archive.Vacuum();
        }
        result.Done = true;
        result.Moved = int64_t(ids.size());
    } catch (const std::exception& e) {
        LogBase(e.what());
        // A failure of this cleanup is swallowed so that the user sees the error that stopped the
        // restore.
        try {
            if (archive.IsOpen())
                archive.DropTransfer(false);
        } catch (...) {
        }
        prompts.ShowError(e.what());
        result.Moved = int64_t(ids.size());
    }
    return result;
}

// The message appears only if the compacting did not throw. Exceptions go to the caller.
void CompactJournal(TVoktDataBase& journal) {
    journal.Vacuum();
    journal.Prompts().ShowInfo("Операция выполнена.");
}

bool SwitchBackUp(TVoktDataBase& journal, bool on) {
    // No save may fall between the copy and the mirror's opening.
    const auto hold = journal.Hold();
    app::TVoktSettings& settings = journal.Settings();
    settings.SetBackUp(on);
    // The mirror is closed before its files are removed, and this happens when switching on as
    // well, so each copy starts from nothing.
    journal.CloseMirror();
    const std::string mirror = journal.MirrorPath();
    RemoveFile(mirror);
    RemoveSideFiles(mirror);
    if (!on)
        return false;
    IJournalPrompts& prompts = journal.Prompts();
    int rc = 0;
    {
        // A size that is not positive becomes 0, as a negative one would turn into a huge unsigned
        // total.
        const long long size = platform::FileSize(journal.Path());
        TProgressWindow progress(prompts, uint64_t(size > 0 ? size : 0));
        platform::CopyProgress callbacks;
        callbacks.chunk = [&prompts](uint64_t copied) {
            prompts.ProgressPosition(copied);
            return true;
        };
        // The copy takes the main database file alone, so changes still waiting in the write-ahead
        // log have to be brought into it first.
        journal.Checkpoint();
        rc = platform::CopyFileChunked(journal.Path(), mirror, callbacks);
    }
    // The copy reports 0 for success and otherwise a system error number, which strerror turns
    // into text for the log. The mirror is not opened on a failed copy.
    if (rc != 0) {
        LogBase("Не удалось скопировать журнал: " + std::string(std::strerror(rc)));
        prompts.ShowError("Не удалось выполнить резервное копирование журнала работы.");
        return settings.BackUp;
    }
    journal.OpenMirror();
    return settings.BackUp;
}

}  // namespace journal
