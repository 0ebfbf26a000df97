/*
 * Finds the last moment the program is known to have been running and has the journal close the
 * login records left open at that time. The end of each log is read, scanned backwards for a line
 * with a valid stamp, and the newest stamp wins. Stamps are rebuilt as year-month-day text, so
 * comparing them as strings orders them in time.
 */
#include "access/LeftLogins.h"

#include "app/Log.h"
#include "journal/DateTexts.h"
#include "journal/VoktDataBase.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>

namespace access_core {

namespace {

// Only the end of a log is read: a log may be 50 MiB.
constexpr std::streamoff TailBytes = 64 * 1024;

std::string ReadTail(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return {};
    const std::streamoff from = size > TailBytes ? size - TailBytes : 0;
    in.seekg(from);
    std::string text(size_t(size - from), '\0');
    in.read(text.data(), std::streamsize(text.size()));
    // A read can return fewer bytes than the size asked for, so the text keeps only what arrived.
    text.resize(size_t(in.gcount()));
    return text;
}

// Positions past the end count as non-digits, which keeps the index within the string.
bool Digits(const std::string& s, size_t at, size_t count) {
    for (size_t i = at; i < at + count; ++i)
        if (i >= s.size() || s[i] < '0' || s[i] > '9')
            return false;
    return true;
}

// "DD.MM.YYYY HH:MM:SS(" at the start of `line`, as a stored date-time.
std::string Stamp(const std::string& line) {
    if (line.size() < 20 || !Digits(line, 0, 2) || line[2] != '.' || !Digits(line, 3, 2) || line[5] != '.' ||
        !Digits(line, 6, 4) || line[10] != ' ' || !Digits(line, 11, 2) || line[13] != ':' || !Digits(line, 14, 2) ||
        line[16] != ':' || !Digits(line, 17, 2) || line[19] != '(')
        return {};
    const auto date = journal::ParseShownDate(line.substr(0, 10));
    const auto time = journal::ParseTime(line.substr(11, 8));
    // The ranges are checked here too, so a line stamped 25:00:00 yields no stamp and the scan
    // goes on to an earlier line.
    if (!date || !time || time->Hour > 23 || time->Minute > 59 || time->Second > 59)
        return {};
    char text[48];
    std::snprintf(text, sizeof(text), " %02d:%02d:%02d.000", time->Hour, time->Minute, time->Second);
    return journal::StoredDate(*date) + text;
}

void Log(const std::string& text) {
    try {
        app::WriteLog(app::logSystem, text);
    } catch (const std::exception&) {
        // The records are closed whether or not the log takes the line.
    }
}

}  // namespace

std::string LastStampedLine(const std::string& logText) {
    size_t end = logText.size();
    while (end > 0) {
        // The search starts just before `end`, so each pass takes the line above the last. For
        // "a\nb\n" the passes see an empty piece, then "b", then "a".
        const size_t start = logText.rfind('\n', end - 1);
        const size_t from = start == std::string::npos ? 0 : start + 1;
        const std::string stamp = Stamp(logText.substr(from, std::min<size_t>(end - from, 20)));
        if (!stamp.empty())
            return stamp;
        if (start == std::string::npos)
            break;
        end = start;
    }
    return {};
}

std::string LastLogLineTime(const std::string& logFolder) {
    std::string newest;
    // A log that is missing, empty or without stamps gives an empty string, which is never greater
    // than `newest`.
    for (const int kind : {int(app::logRadio), int(app::logBase), int(app::logNetwork), int(app::logSystem), -1}) {
        const std::string stamp = LastStampedLine(ReadTail(logFolder + "/" + app::LogFileName(kind)));
        if (stamp > newest)
            newest = stamp;
    }
    return newest;
}

int CloseLeftLogins(journal::TVoktDataBase& journal, const std::string& lastLogLine) {
    const int closed = journal.CloseLeftLogins(lastLogLine);
    if (closed > 0)
        Log("Незакрытые сеансы пользователей закрыты временем последней записи журнала событий: " +
            (lastLogLine.empty() ? std::string("нет записей") : lastLogLine) + " (" + std::to_string(closed) + ")");
    return closed;
}

}  // namespace access_core
