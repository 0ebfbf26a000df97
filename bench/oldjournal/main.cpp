// Scenario benchmark of the old-format file on real encrypted journals:
// N certificates (10 000 by default) of 30-minute tests are exported from
// one journal to an ".mdb" and imported into a fresh journal. Each way runs
// in its own child process, so its peak memory is its own.
// Run: bench_oldjournal [--records N] [--minutes M]
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "oldjournal/OldJournalExport.h"
#include "oldjournal/OldJournalImport.h"

#include "app/Settings.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Fills a source journal in the parent process, then times one child that writes the old-format
// file and a second that reads it into an empty journal. The steps are joined only by what lies on
// disk under one temporary folder, so the export has to finish before the import starts. A child
// prints its own figures and hands back just an exit status, and the two statuses decide the
// program's exit code.
constexpr double kSecondsLimit = 60;
constexpr double kMiBLimit = 200;

double NowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Reads the file word by word until a word equals `wanted`, which must include the colon: for
// "VmRSS: 51200 kB" the result is 51200. It describes the calling process, so a child must ask for
// itself. A missing file or key gives 0.
long StatusKiB(const std::string& wanted)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        // Drops the rest of the line, so only the first word of a line is compared.
        std::getline(status, key);
    }
    return 0;
}

struct TStation {
    std::string Home;
    app::TVoktSettings Settings;
    journal::TScriptedPrompts Prompts{true};

    explicit TStation(const std::string& folder) : Home(folder)
    {
        std::filesystem::create_directories(Home + "/Backup");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load reads it.
        std::ofstream(Home + "/config.ini") << "[VOKT]\r\nCryptDB=1\r\nBackUp=0\r\n";
        setenv("OVIT_HOME", Home.c_str(), 1);
        Settings.Load(Home + "/config.ini");
    }
    std::unique_ptr<journal::TVoktDataBase> Open()
    {
        // The variable belongs to the whole process and the constructor of the last station set
        // it. Without this line, opening `from` would run with the folder of `into`.
        setenv("OVIT_HOME", Home.c_str(), 1);
        auto db = std::make_unique<journal::TVoktDataBase>("Journal.db3", Settings, Prompts);
        db->PasswordCost = journal::MinimumCost();
        db->OpenJournal();
        return db;
    }
};

// The journal object is gone when this returns, so no open database is carried across the later
// forks.
void Seed(TStation& station, int records, int minutes)
{
    auto db = station.Open();
    db->BeginBatch();
    for (int i = 0; i < records; ++i) {
        journal::TVU45Proxy r;
        // Days run from 1 to 28 and start again: record 27 gets 28.03.2017, record 28 gets
        // 01.03.2017.
        const int day = i % 28 + 1;
        const std::string date = (day < 10 ? "0" : "") + std::to_string(day) + ".03.2017";
        r.SetFieldText("TrainNumber", std::to_string(1000 + i));
        r.SetFieldText("DatePresentTrain", date);
        r.SetFieldText("DateBeginWork", date);
        r.SetFieldText("TimeBeginWork", "08:00");
        r.SetFieldText("OperatorName", "Иванова А.П.");
        r.SetFieldText("PressureGo", "5,2");
        // One sample a second with its time in minutes: 30 minutes give 1800 samples, from 1/60 to
        // 30.0. The text falls on seconds 600, 1200 and 1800.
        for (int s = 1; s <= minutes * 60; ++s)
            r.AddSample({3, s / 60.0, 5.0 + (s % 50) * 0.01, 7.9, double(s % 40), s % 600 == 0 ? "Торможение" : ""});
        for (int s = 0; s < minutes * 6; ++s) {
            r.BlockSeries(0)->push_back({s / 6.0, 5.1});
            r.BlockSeries(1)->push_back({s / 6.0, 4.9});
        }
        r.AddTableRow("5,5", "12", "66");
        db->SaveRecord(r, false);
    }
    db->EndBatch();
}

// A progress line at every tenth, as an operator's window would move.
std::function<void(int, int)> Progress(const char* what)
{
    // `last` lives inside the returned function and starts at -1, so 0% is printed too. With a
    // total of 10000, 999 done is still tenth 0 and 1000 is tenth 1. A total of 0 counts as
    // finished instead of dividing by zero.
    return [what, last = -1](int done, int total) mutable {
        const int tenth = total > 0 ? done * 10 / total : 10;
        if (tenth == last) return;
        last = tenth;
        std::fprintf(stderr, "  %s: %d%% (%d из %d)\n", what, tenth * 10, done, total);
    };
}

// Runs `work` in a child; prints its time and peak memory. True when both are within the limits.
bool Measure(const char* name, const std::function<int()>& work)
{
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        // Taken before the work, this shows how much of the peak was already there from the
        // parent.
        const long baseKiB = StatusKiB("VmRSS:");
        const double start = NowSeconds();
        // `work` opens and releases its journal itself, so both are part of the measured time.
        const int count = work();
        const double seconds = NowSeconds() - start;
        const double peakMiB = StatusKiB("VmHWM:") / 1024.0;
        std::printf("%-8s %6d записей  %7.1f с (%.2f от предела %.0f с)  пик памяти %6.1f МиБ (до начала %.1f; %.2f от предела %.0f МиБ)\n",
                    name, count, seconds, seconds / kSecondsLimit, kSecondsLimit, peakMiB, baseKiB / 1024.0,
                    peakMiB / kMiBLimit, kMiBLimit);
        std::fflush(stdout);
        // _exit keeps the child from going on into the rest of main, where it would delete the
        // shared folder. It does not flush stdio, hence the flush just before.
        _exit(seconds <= kSecondsLimit && peakMiB <= kMiBLimit ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and counts as a failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    int records = 10000, minutes = 30;
    // Options are read in pairs, so a last option without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--records")) records = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--minutes")) minutes = std::atoi(argv[i + 1]);
    }
    const std::string root = (std::filesystem::temp_directory_path() / ("bench_oldjournal." + std::to_string(getpid()))).string();
    std::filesystem::remove_all(root);
    TStation from(root + "/from"), into(root + "/into");
    const std::string file = root + "/old.mdb";

    std::printf("Старый журнал: %d справок по %d мин (%d точек)\n", records, minutes, minutes * 60);
    const double seedStart = NowSeconds();
    Seed(from, records, minutes);
    std::printf("журнал заполнен за %.1f с\n", NowSeconds() - seedStart);

    const bool exported = Measure("экспорт", [&] {
        auto db = from.Open();
        return oldjournal::ExportOldJournal(*db, file, {}, Progress("экспорт")).Exported;
    });
    // file_size throws for a missing file, so a failed export is shown as 0.0.
    std::printf("файл: %.1f МиБ\n", std::filesystem::exists(file) ? std::filesystem::file_size(file) / 1048576.0 : 0.0);
    const bool imported = Measure("импорт", [&] {
        auto db = into.Open();
        return oldjournal::ImportOldJournal(*db, file, Progress("импорт")).Imported;
    });
    std::filesystem::remove_all(root);
    std::printf("%s\n", exported && imported ? "в пределах" : "ПРЕДЕЛ ПРЕВЫШЕН");
    return exported && imported ? 0 : 1;
}
