// Texts of SQLite's result codes, as the journal's error messages show them.
#include "journal/SQLiteDatabase.h"

#include <array>

namespace journal {

std::string SQLiteCodeText(int code) {
    // The position in the array is the result code itself, from 0 to 26, so adding or removing an
    // entry in the middle would shift the text of every later code. Code 26, for instance, gives
    // the last entry.
    static const std::array<const char*, 27> texts = {
        "Successful result",
        "SQL error or missing database",
        "An internal logic error in SQLite",
        "Access permission denied",
        "Callback routine requested an abort",
        "The database file is locked",
        "A table in the database is locked",
        "A malloc() failed",
        "Attempt to write a readonly database",
        "Operation terminated by sqlite3_interrupt()",
        "Some kind of disk I/O error occurred",
        "The database disk image is malformed",
        "(Internal Only) Table or record not found",
        "Insertion failed because database is full",
        "Unable to open the database file",
        "Database lock protocol error",
        "Database is empty",
        "The database schema changed",
        "Too much data for one row of a table",
        "Abort due to contraint violation",
        "Data type mismatch",
        "Library used incorrectly",
        "Uses OS features not supported on host",
        "Authorization denied",
        "Auxiliary database format error",
        "2nd parameter to sqlite3_bind out of range",
        "File opened that is not a database file",
    };
    // The size is cast to int so that the comparison stays signed and a negative code fails the
    // first test instead of wrapping round.
    if (code >= 0 && code < int(texts.size()))
        return texts[size_t(code)];
    // 100 and 101 are SQLITE_ROW and SQLITE_DONE, which lie far beyond the contiguous codes of the
    // table.
    if (code == 100)
        return "sqlite3_step() has another row ready";
    if (code == 101)
        return "sqlite3_step() has finished executing";
    // Extended codes end here too: 787, a foreign key failure, is shown by its number and not as
    // its primary code 19.
    return "Unknown SQLite Error Code \"" + std::to_string(code) + "\"";
}

// Only an absent value is bound as NULL; an empty string stays a text value.
TSQLiteParam TextOrNull(const std::optional<std::string>& value) {
    if (!value)
        return std::monostate{};
    return *value;
}

}  // namespace journal
