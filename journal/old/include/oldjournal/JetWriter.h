#pragma once
// A small writer of Access 2000 (Jet 4) database files: one user table of
// text, date-time and memo columns behind an autonumber key, enough for the
// old journal's table. Nothing on Linux writes this format, and older
// stations still read it.
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "app/Errors.h"

namespace oldjournal {

// The file could not be made or a value does not fit the table.
class EJetWriteError : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

enum class TJetType { Text, DateTime, Memo };

struct TJetColumn {
    std::string name;   // UTF-8
    TJetType type = TJetType::Text;
    int maxChars = 50;  // text columns only
};

// A cell: NULL, a UTF-8 text (text and memo columns) or an OLE date-time
// (days since 1899-12-30, the fraction being the time of day).
using TJetValue = std::variant<std::monostate, std::string, double>;

class TJetWriter {
public:
    // The table gets an autonumber column `keyName` in front of `columns`.
    TJetWriter(std::string tableName, std::string keyName, std::vector<TJetColumn> columns);
    ~TJetWriter();
    TJetWriter(const TJetWriter&) = delete;
    TJetWriter& operator=(const TJetWriter&) = delete;

    // Checks the row against the columns at once, so a bad value is reported
    // with its column before anything is written. The row is laid out at
    // once: its memos go to a temporary file, so thousands of long curves
    // never sit in memory together.
    void AddRow(const std::vector<TJetValue>& values);
    std::size_t RowCount() const;

    // Writes the whole file next to `path` and moves it into place, so a
    // crash never leaves half a database under the chosen name.
    void Save(const std::string& path) const;

private:
    struct TLayout;
    std::string m_tableName;
    std::string m_keyName;
    std::vector<TJetColumn> m_columns;
    std::unique_ptr<TLayout> m_layout;
};

// Throws EJetWriteError, naming the column, when a row does not fit the columns.
void CheckJetRow(const std::vector<TJetColumn>& columns, const std::vector<TJetValue>& values);

// Date-time values outside the years 100 to 9999 are not dates to Access.
bool JetDateInRange(double value);

// Days since 1899-12-30 for a civil date and time (the Jet date-time value).
double JetDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

struct TJetCivil {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
};
// The civil date and time of a Jet date-time (to the nearest second); the
// value must be in range (JetDateInRange).
TJetCivil JetCivil(double value);

}  // namespace oldjournal
