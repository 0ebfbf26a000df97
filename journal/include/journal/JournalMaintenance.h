#pragma once
// The maintenance operations of the journal page's menu, without their
// windows: moving a period to the archive, restoring dates from it,
// compaction and the backup switch. Questions, boxes and progress go through
// the journal's prompts.
#include "journal/DateTexts.h"

#include <optional>
#include <string>
#include <vector>

namespace journal {

class TVoktDataBase;

constexpr int TransferPageSize = 1000;

// What an operation did: the records moved, and whether it ran to the end.
struct TTransferResult {
    bool Done = false;
    int64_t Moved = 0;
};

// Moves the records presented between the two days (inclusive) into the
// archive named by ArhiveDB. Asks for confirmation; the journal keeps every
// record until the archive has committed all of them.
TTransferResult MoveToArchive(TVoktDataBase& journal, const TDate& first, const TDate& last);

// The presentation dates held by the archive, for the restore dialog; none
// when the archive is missing or cannot be read (the box has been shown).
std::optional<std::vector<std::string>> ArchiveDates(TVoktDataBase& journal);

// Brings the records of the chosen days ("DD.MM.YYYY") back from the archive
// into the journal (not into the mirror) and removes them from the archive.
TTransferResult RestoreFromArchive(TVoktDataBase& journal, const std::vector<std::string>& days);

// "Сжатие БД".
void CompactJournal(TVoktDataBase& journal);

// "Резервное копирование": the new state of BackUp, saved; on switching on,
// the journal is copied to the mirror and the mirror opened. Returns the
// state BackUp ends in.
bool SwitchBackUp(TVoktDataBase& journal, bool on);

}  // namespace journal
