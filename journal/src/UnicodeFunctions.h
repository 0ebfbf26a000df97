#pragma once
// Unicode-aware upper() and lower() for every journal connection: SQLite's
// own versions change only Latin letters, and the journal holds Russian text.
struct sqlite3;

namespace journal {

// Registers the functions on the connection; the result is only advisory,
// since no statement of the program depends on them.
int sqlite3_unicode_init(sqlite3* db);

}  // namespace journal
