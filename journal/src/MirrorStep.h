#pragma once
// Whether the mirror missed writes of the journal, read from the two files
// before either is opened for work.
#include <string>

namespace journal {

// True when the journal's newest write note is newer than the mirror's: the
// journal committed writes the mirror did not. False when either file has no
// notes or cannot be read (`key` empty: not keyed).
bool JournalAheadOfMirror(const std::string& journalPath, const std::string& mirrorPath, const std::string& key);

}  // namespace journal
