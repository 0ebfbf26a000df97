#pragma once
// The old journal's single table `VOKT`: its columns in order, their types and
// what each becomes in a record.
#include <string>
#include <vector>

#include "oldjournal/JetWriter.h"

namespace oldjournal {

// One column of the old table: the record field it fills ("Table" for the
// pressure-table groups, empty for columns without a field) and, for a
// group column, the pressing per axle its group stands for.
struct TFieldConvert {
    std::string newName;
    std::string oldName;
    std::string pressOs;
    TJetType type = TJetType::Text;
};

// The 97 columns in table order.
const std::vector<TFieldConvert>& FieldConvertTable();

// The columns as the writer takes them (without the `counter` key).
std::vector<TJetColumn> VoktColumns();

// The table's name and its autonumber key.
inline constexpr const char* kVoktTable = "VOKT";
inline constexpr const char* kVoktKey = "counter";

}  // namespace oldjournal
