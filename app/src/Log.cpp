/*
 * Appends stamped lines to text logs in the LOG folder under the program folder, with the file
 * chosen by the kind of event. Each line carries the local time and the milliseconds since the
 * previous line of the same log, which Elapsed keeps in a process-wide map under a mutex. After
 * the append, WriteLog checks the size and moves a log that has grown too large aside, so that a
 * later call starts a new one.
 */
#include "app/Log.h"

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace app {

namespace {

// The tick of each log's last line, by lower-case file name.
struct LogTimes {
    std::mutex mutex;
    std::map<std::string, uint64_t> last;
};

LogTimes& Times() {
    static LogTimes times;
    return times;
}

std::string NowText() {
    const std::time_t t = std::time(nullptr);
    std::tm tm {};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof(buf), "%d.%m.%Y %H:%M:%S", &tm);
    return buf;
}

// Milliseconds since the previous line of the same log (0 for the first);
// remembers now for the next line.
long long Elapsed(const std::string& fileName) {
    const uint64_t now = platform::GetTick64();
    LogTimes& times = Times();
    std::lock_guard lock(times.mutex);
    // Names that differ only in Latin case or outer blanks share one entry.
    const std::string key = LowerLatin(Trim(fileName));
    const auto it = times.last.find(key);
    const long long elapsed = it == times.last.end() ? 0 : (long long)(now - it->second);
    times.last[key] = now;
    return elapsed;
}

}  // namespace

std::string LogFileName(int kind) {
    switch (kind) {
    case logRadio: return "Radiolog.txt";
    case logBase: return "Bdlog.txt";
    case logNetwork: return "NetWork.txt";
    case logSystem: return "System.txt";
    default: return "log.txt";
    }
}

std::string LogFolder() { return platform::JoinPath(platform::ProgramFolder(), "LOG"); }

// A folder that cannot be made drops the line silently, while a failed open or write throws
// EFileError.
void WriteLog(int kind, std::string_view text) {
    const std::string folder = LogFolder();
    if (!platform::EnsureDirectory(folder))
        return;
    const std::string name = LogFileName(kind);
    const std::string path = platform::JoinPath(folder, name);
    char elapsed[32];
    // Padded with zeros to eight digits: 1500 ms prints as 00001500.
    std::snprintf(elapsed, sizeof(elapsed), "%.8lld", Elapsed(name));
    const std::string line = NowText() + "(" + elapsed + "):" + std::string(text) + "\r\n";

    {
        // Binary mode keeps the line ending as written, and the inner block closes the stream
        // before the size check and the rename.
        std::ofstream out(path, std::ios::binary | std::ios::app);
        if (!out)
            throw platform::EFileError("Не удалось открыть журнал событий " + path);
        out << line;
        out.flush();
        if (!out)
            throw platform::EFileError("Не удалось записать журнал событий " + path);
    }
    if (platform::FileSize(path) <= LogRenameSize)
        return;
    // Keep one older generation beside the live log; failures here are not the caller's concern.
    std::error_code ec;
    const std::string aside = path + "rar";
    std::filesystem::remove(aside, ec);
    std::filesystem::rename(path, aside, ec);
}

}  // namespace app
