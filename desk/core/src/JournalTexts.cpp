/*
 * Holds the journal's fixed prompts and builds its cell texts from stored values, returning new
 * strings so that the views passed in need to live only for the call.
 */
#include "deskcore/JournalTexts.h"

#include <cstdio>

namespace desk {

const char* const DeleteRecordQuestion = "Вы действительно хотите удалить запись?";
const char* const NoFaultsHint = "Неисправностей не выявлено";
const char* const FaultsHint = "Выявлены неисправности";

std::string TimeFindZOText(long long milliseconds) {
    // The special value -1 is shown as zero time. Otherwise 125000 ms gives 2 minutes and 125 -
    // 120 = 5 seconds, printed as 05.
    if (milliseconds == -1)
        return " 0 мин 00 сек";
    const long long minutes = milliseconds / 60000;
    const long long seconds = milliseconds / 1000 - 60 * minutes;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, " %lld мин %.2lld сек", minutes, seconds);
    return buffer;
}

TExitShtockText ExitShtockText(std::string_view first, std::string_view second) {
    TExitShtockText shown{"ТЦПВ:", " "};
    // Two filled parts change the label and are joined by a slash. With one or none, plain joining
    // is enough, since an empty part adds nothing.
    if (!first.empty() && !second.empty()) {
        shown.Label = "ТЦПВТР:";
        shown.Text += std::string(first) + " / " + std::string(second);
        return shown;
    }
    shown.Text += std::string(first) + std::string(second);
    return shown;
}

std::vector<std::string> SplitAching(std::string_view aching) {
    std::vector<std::string> faults;
    size_t start = 0;
    // A fault is taken only when its semicolon is found: "a;b;" gives a and b, and text after the
    // last semicolon is not returned. An empty input gives an empty list.
    for (size_t end = aching.find(';'); end != std::string_view::npos; end = aching.find(';', start)) {
        faults.emplace_back(aching.substr(start, end - start));
        start = end + 1;
    }
    return faults;
}

std::string EndColumnText(std::string_view timeEnd, int minutes) {
    return std::string(timeEnd) + " (" + std::to_string(minutes) + " мин)";
}

std::string SmenaColumnText(std::string_view smena, std::string_view operatorName) {
    return std::string(smena) + " " + std::string(operatorName);
}

}  // namespace desk
