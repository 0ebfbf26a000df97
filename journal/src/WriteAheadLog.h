#pragma once
// The journal and its mirror keep a write-ahead log beside them: a commit
// costs one sync of the log instead of four of a rollback journal. Whatever
// reads or copies such a file as a file must first fold the log into it.
#include <string>

namespace journal {

class TSQLiteDatabase;

// Write-ahead log, every commit synced. Raises ESQLiteException.
void UseWriteAheadLog(TSQLiteDatabase& db);

// Records leave the journal for the archive by the thousand: a file that
// keeps a map of its pages frees a record's blob pages without reading and
// decrypting each one. Takes effect on a new file, or at the next VACUUM.
// Freed pages still wait for VACUUM (nothing is moved at commit).
void UsePageMap(TSQLiteDatabase& db);

// Folds the log into the file and empties it; false (logged) when a reader
// elsewhere kept part of it from being folded.
bool FoldLog(TSQLiteDatabase& db);
// The same for a file that is not open here (a crash left its log behind).
// `key` empty: not keyed. Failures are logged: the file is then read as it is.
void FoldLog(const std::string& path, const std::string& key);
// Removes the rollback journal, the log and its index left beside `path`: a
// file put in its place must not have another file's changes replayed onto it.
void RemoveSideFiles(const std::string& path);

}  // namespace journal
