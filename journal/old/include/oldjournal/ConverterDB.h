#pragma once
// Turns rows of the old journal's table into certificates and certificates
// into rows. Pressures travel in МПа both ways, whatever unit the station
// shows; what the old table has no room for is counted, never dropped unseen.
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "journal/VU45Proxy.h"
#include "oldjournal/OldVoktDataBase.h"

namespace oldjournal {

// A certificate (import) or a row of one value a field (export).
using TConvertedItem = std::variant<journal::TVU45Proxy*, const TOldFieldArray*>;

// A value that could not be taken over; the row is still converted.
struct TConvertProblem {
    int Row = -1;  // from 0: the row on import, the exported record on export
    std::string Column;
    std::string Text;
};

// What an export could not carry: per field or column, how many values.
struct TExportLosses {
    std::map<std::string, int> PerField;
    int DeletedSkipped = 0;
};

class TConverterDB {
public:
    // Called with a record and true on import, a row and false on export.
    std::function<void(TConvertedItem item, bool isRecord)> OnConverted;

    void ToNewRecords(const TOldFieldArray& fields);
    void ToOldRows(const std::vector<const journal::TVU45Proxy*>& records);

    const std::vector<TConvertProblem>& Problems() const { return m_problems; }
    const TExportLosses& Losses() const { return m_losses; }

private:
    void ImportRow(const TOldFieldArray& fields, int row);
    void ExportRecord(const journal::TVU45Proxy& record, int index, TOldFieldArray& out);
    void Lose(const std::string& field, int count = 1);

    std::vector<TConvertProblem> m_problems;
    TExportLosses m_losses;
    int m_exported = 0;
};

}  // namespace oldjournal
