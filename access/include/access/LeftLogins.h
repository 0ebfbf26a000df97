#pragma once
// Login records a crash left open. The program's last log line is the best
// witness of when it stopped: at the next start those records are closed at
// that time, not at whatever later hour somebody logs in again.
#include <string>
#include <vector>

namespace journal { class TVoktDataBase; }

namespace access_core {

// The newest time stamp among the last dated lines of the program's logs in
// `logFolder` ("Radiolog.txt", "Bdlog.txt", "NetWork.txt", "System.txt",
// "log.txt"), as a stored date-time "YYYY-MM-DD HH:MM:SS.000". Empty when no
// log has a readable dated line. Read it before the program writes its own.
std::string LastLogLineTime(const std::string& logFolder);

// The stored date-time of the last line of one log's text that starts with
// a time stamp ("DD.MM.YYYY HH:MM:SS("); empty when none does.
std::string LastStampedLine(const std::string& logText);

// Closes the open login records at `lastLogLine` (a record opened later than
// that closes at its own log-in). Writes what it did to the system log.
// Returns how many were closed.
int CloseLeftLogins(journal::TVoktDataBase& journal, const std::string& lastLogLine);

}  // namespace access_core
