#pragma once
// Plain-text event logs in the "LOG" folder of the program folder. Each line:
// "DD.MM.YYYY HH:MM:SS(elapsed ms since the previous line of that log):text".
// A log past 50 MiB is renamed with the suffix "rar" and a new one started.
#include <string>
#include <string_view>

namespace app {

enum TLogKind : int {
    logRadio = 0,   // "Radiolog.txt"
    logBase = 1,    // "Bdlog.txt"
    logNetwork = 2, // "NetWork.txt"
    logSystem = 3,  // "System.txt"
};

std::string LogFileName(int kind);
std::string LogFolder();  // <program folder>/LOG

// Appends one line. Throws platform::EFileError when the file cannot be
// opened or written; a missing folder that cannot be created writes nothing.
void WriteLog(int kind, std::string_view text);

// Size above which a log is renamed aside.
constexpr long long LogRenameSize = 52428799;

}  // namespace app
