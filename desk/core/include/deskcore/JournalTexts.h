#pragma once
// What the journal page shows of a stored certificate, decided without Qt.
#include <string>
#include <string_view>
#include <vector>

namespace desk {

// The search time of the brake-pipe end valve: -1 (not searched) shows
// " 0 мин 00 сек", otherwise " %d мин %.2d сек". Other negatives show as -1.
std::string TimeFindZOText(long long milliseconds);

// The caption and text of the brake-cylinder rod outlet. Both values: label
// "ТЦПВТР:" and " a / b"; else "ТЦПВ:" and the non-empty one after a blank.
struct TExitShtockText {
    std::string Label;
    std::string Text;
};
TExitShtockText ExitShtockText(std::string_view first, std::string_view second);

// The faults of a certificate: the text is split at ';' only, and the part
// after the last ';' (empty for a well-formed list) is not a fault.
std::vector<std::string> SplitAching(std::string_view aching);

// The list's end column: "14:30 (25 мин)".
std::string EndColumnText(std::string_view timeEnd, int minutes);
// The list's shift column: "2 Иванов".
std::string SmenaColumnText(std::string_view smena, std::string_view operatorName);

// The questions and messages of the page.
extern const char* const DeleteRecordQuestion;  // "Вы действительно хотите удалить запись?"
extern const char* const NoFaultsHint;          // "Неисправностей не выявлено"
extern const char* const FaultsHint;            // "Выявлены неисправности"

}  // namespace desk
