/*
 * Builds the one ordered list that ties each column of the old table to a record field, with a
 * column type and, for axle and pressing columns, a group text. Build() lays the entries out block
 * by block, FieldConvertTable() keeps the result, and VoktColumns() turns it into column
 * definitions in the same order. Old rows follow this list by position, so moving an entry moves
 * its column and its values together. An empty newName marks a column with no record field set
 * against it.
 */
#include "oldjournal/OldVoktTable.h"

namespace oldjournal {
namespace {

constexpr auto T = TJetType::Text;
constexpr auto D = TJetType::DateTime;
constexpr auto M = TJetType::Memo;

std::vector<TFieldConvert> Build()
{
    std::vector<TFieldConvert> t = {
        {"MiddleVagon1", "MiddleWagon", "", T}, {"EndVagon", "EndWagon", "", T},
        {"AllOs", "AllOs", "", T}, {"WantManualOs", "WantManualOs", "", T}, {"ManualOs", "ManualOs", "", T},
        {"Multip", "Multip", "", T}, {"ForMultip", "ForMultip", "", T},
        {"PressureEnd", "EndPressure", "", T}, {"ExitShtok", "ExitShtock", "", T},
        {"TimeLeft", "TimeLeft", "", T}, {"Composit", "Composit", "", T},
    };
    // Axle columns of the first twelve groups, then their pressings.
    static const char* const groups[][2] = {{"2_5", "1,25"}, {"3_5", "3,0"}, {"5", "3,5"}, {"6", "4,5"},
                                            {"6_5", "5,0"}, {"7", "5,5"}, {"8", "6,0"}, {"8_5", "6,5"},
                                            {"9", "7,0"}, {"10", "8,0"}, {"12", "8,5"}, {"15", "9,0"}};
    // The group columns share the newName Table, so the group text tells them apart: {"7", "5,5"}
    // gives Os7 here and Press7 below, both for group 5,5.
    for (const auto& g : groups) t.push_back({"Table", std::string("Os") + g[0], g[1], T});
    t.push_back({"AllEnterOs", "AllEnterOs", "", T});
    t.push_back({"", "Press2", "", T});
    for (const auto& g : groups) t.push_back({"Table", std::string("Press") + g[0], g[1], T});
    // The importer looks up DateGetTrain by its old name; without that entry it would list no
    // journal dates and miss certificates already there.
    const std::vector<TFieldConvert> middle = {
        {"AllPress", "AllPress", "", T},
        {"TimePresentTrain", "TimeGetTrain", "", D}, {"DatePresentTrain", "DateGetTrain", "", D},
        {"TimeEndWork", "TimeEndWork", "", D}, {"DateEndWork", "DateEndWork", "", D},
        {"LocoSeries", "LocoSeries", "", T}, {"TrainNumber", "TrainNumber", "", T}, {"Bulk", "Bulk", "", T},
        {"DensityGo", "DensityGo", "", T}, {"DensityBrake", "DensityBrake", "", T},
        {"PressureGo", "PressureGo", "", T}, {"StepOfBreak", "StepOfBrake", "", T}, {"Way", "Way", "", T},
        {"TMP", "TMP", "", T}, {"Aching", "Aching", "", T},
        {"", "bin_file", "", M}, {"", "bin_start", "", T}, {"", "bin_length", "", T},
        {"TimeBeginWork", "TimeBegine", "", D}, {"DateBeginWork", "DateBegine", "", D},
        {"", "pressureJ", "", M}, {"", "modeJ", "", M}, {"", "Log", "", M}, {"", "WagonList", "", M},
        {"OperatorName", "OperatorName", "", T}, {"", "empty", "", M}, {"Smena", "Smena", "", T},
    };
    t.insert(t.end(), middle.begin(), middle.end());
    static const char* const later[] = {"10,0", "11,0", "11,5", "12,0", "12,5", "13,0", "14,0",
                                        "15,0", "16,0", "18,0", "19,0", "20,0", "21,0"};
    // The suffix is now a running number: i = 0 gives Os_13 for 10,0 and i = 12 gives Os_25 for
    // 21,0. The bound must equal the length of later.
    for (int i = 0; i < 13; ++i) t.push_back({"Table", "Os_" + std::to_string(13 + i), later[i], T});
    for (int i = 0; i < 13; ++i) t.push_back({"Table", "Press_" + std::to_string(13 + i), later[i], T});
    const std::vector<TFieldConvert> tail = {
        {"ExitShtok2", "ExitShtock2", "", T}, {"", "TimeLeft2", "", T},
        {"MiddleVagon2", "MiddleWagon2", "", T}, {"MiddleVagon3", "MiddleWagon3", "", T},
        {"MiddleVagon4", "MiddleWagon4", "", T},
        {"", "HeadJ", "", M}, {"", "EndJ", "", M},
    };
    t.insert(t.end(), tail.begin(), tail.end());
    return t;
}

}  // namespace

const std::vector<TFieldConvert>& FieldConvertTable()
{
    // Built on the first call and kept, so references handed out stay valid.
    static const std::vector<TFieldConvert> table = Build();
    return table;
}

std::vector<TJetColumn> VoktColumns()
{
    std::vector<TJetColumn> columns;
    for (const auto& f : FieldConvertTable()) columns.push_back({f.oldName, f.type, 50});
    return columns;
}

}  // namespace oldjournal
