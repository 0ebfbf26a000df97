#pragma once
// An old-format journal file (".mdb" with the single table `VOKT`): read over
// mdbtools' libmdb, written whole by our own Jet 4 writer.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "oldjournal/JetWriter.h"
#include "oldjournal/OldVoktTable.h"

namespace oldjournal {

// The file could not be read or written; the message names the file.
class EOldJournalError : public app::EVoktError {
public:
    using app::EVoktError::EVoktError;
};

using TOldValue = TJetValue;  // NULL, text or date-time
using TVariantArray = std::vector<TOldValue>;

struct TOldField {
    std::string Name;
    TVariantArray Values;  // one a row
    TJetType Type = TJetType::Text;
};
using TOldFieldArray = std::vector<TOldField>;

// A problem met while reading that did not stop the reading (a missing
// column, a value out of range); the value reads as NULL.
struct TOldReadProblem {
    int Row = -1;  // from 0; -1 for the whole table
    std::string Column;
    std::string Text;
};

class TOldVoktDataBase {
public:
    explicit TOldVoktDataBase(std::string fileName);
    ~TOldVoktDataBase();

    // Writing keeps the rows already in the file: the file is rewritten
    // whole at EndWrite, and nothing changes on disk before it.
    void BeginWrite();
    void InsertRow();  // the first value of every field
    void EndWrite();

    // Every row of the table into the fields. A missing or unreadable file
    // is an error; a missing column or a bad value is a problem and reads as NULL.
    void ReadAll();

    // The same reading, one row at a time, so a large file never sits in
    // memory whole: `row` holds one value a field; `damaged` tells that a
    // value of this row did not read (see Problems). `total` is the number
    // of rows the table says it has.
    using TRowReader = std::function<void(const TOldFieldArray& row, int index, int total, bool damaged)>;
    void ReadRows(const TRowReader& onRow);

    TOldFieldArray& Fields() { return m_fields; }
    const TOldFieldArray& Fields() const { return m_fields; }
    int RowCount() const { return m_fields.empty() ? 0 : int(m_fields.front().Values.size()); }
    const std::vector<TOldReadProblem>& Problems() const { return m_problems; }
    const std::string& FileName() const { return m_fileName; }

private:
    std::string m_fileName;
    TOldFieldArray m_fields;
    std::vector<TOldReadProblem> m_problems;
    std::unique_ptr<TJetWriter> m_writer;  // while writing
};

}  // namespace oldjournal
