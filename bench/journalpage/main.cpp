// Scenario benchmark of the journal page on a real encrypted journal of a
// million certificates, with the page's widgets offscreen:
//   1. the date list shown (ShowJournal: dates, the newest day's tests, its
//      first test drawn) <= 300 ms;
//   2. switching to a day of 200 tests <= 100 ms;
//   3. opening a test with a 3-hour chart <= 150 ms;
//   4. moving about 10 000 tests to the archive on the page's worker while
//      a 10 ms timer ticks on the window's thread: longest gap <= 100 ms.
// The journal is built once (prepared statements, one transaction) and kept
// beside the program; each run works on a copy, since the move changes it.
// Run: bench_journalpage [--records N] [--rebuild]
#define SQLITE_HAS_CODEC 1
#include "../../desk/src/JournalPage.h"
#include "desk/QtBridge.h"
#include "journal/JournalMaintenance.h"
#include "journal/VoktDataBase.h"

#include "app/Settings.h"
#include "platform/Paths.h"

#include <sqlite3.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kDatesLimitMs = 300;
constexpr double kDayLimitMs = 100;
constexpr double kChartLimitMs = 150;
constexpr double kGapLimitMs = 100;
constexpr int kDayOf200 = 200;
const char* const kDay200Stored = "2009-06-15";
const char* const kDay200 = "15.06.2009";
const char* const kChartDay = "16.06.2009";

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Answers yes to the move's question; the progress still goes to the window.
class TBenchPrompts : public desk::TQtJournalPrompts {
public:
    bool Confirm(const std::string&) override { return true; }
};

void WriteConfig(const std::string& home) {
    fs::create_directories(home + "/Backup");
    std::ofstream(home + "/config.ini") << "[VOKT]\r\nCryptDB=1\r\nBackUp=0\r\n";
}

// About 365 tests a day from 2010 on, and one day of exactly 200 in 2009,
// summary fields only: a million SaveRecord calls would take longer than
// everything they are built for.
void FillSummaries(const std::string& path, const std::string& key, int records) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_key(db, key.data(), int(key.size()));
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO VU45 (AllOs, TimePresentTrain, DatePresentTrain, TimeBeginWork, DateBeginWork, "
                       "TimeEndWork, DateEndWork, TrainNumber, Way, OperatorName, Smena, DensityGo, DensityBrake, "
                       "PressureGo, PressureEnd) VALUES ('240', '07:50', ?1, ?2, ?1, '09:30', ?1, ?3, '3', "
                       "'Иванов', '1', '40', '38', '5.2', '4.8')",
                       -1, &st, nullptr);
    const int days = 2740;
    for (int i = 0; i < records; ++i) {
        char date[16];
        char time[8];
        if (i < kDayOf200) {
            std::snprintf(date, sizeof date, "%s", kDay200Stored);
            std::snprintf(time, sizeof time, "%02d:%02d", i / 60 % 24, i % 60);
        } else {
            const int day = i % days;
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2010 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
            std::snprintf(time, sizeof time, "%02d:%02d", (i / days) % 24, (i / days / 24) % 60);
        }
        const std::string train = std::to_string(1000 + i % 9000);
        sqlite3_bind_text(st, 1, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, time, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, train.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// A 3-hour test: a sample a second, both blocks every ten seconds.
void SaveChartTest(journal::TVoktDataBase& db) {
    journal::TVU45Proxy r;
    for (auto [field, text] : std::initializer_list<std::pair<const char*, const char*>>{
             {"DatePresentTrain", kChartDay}, {"DateBeginWork", kChartDay}, {"DateEndWork", kChartDay},
             {"TimePresentTrain", "08:00"}, {"TimeBeginWork", "08:05"}, {"TimeEndWork", "11:05"},
             {"TrainNumber", "3003"}, {"AllOs", "240"}, {"PressureGo", "5,2"}, {"PressureEnd", "4,8"},
             {"DensityGo", "40"}, {"DensityBrake", "38"}})
        r.SetFieldText(field, text);
    for (int i = 0; i < 10800; ++i)
        r.AddSample({1 + i / 1800, i / 60.0, 5.0 + (i % 50) * 0.01, 7.9, double(i % 40),
                     i % 600 == 0 ? "Торможение" : ""});
    for (int i = 0; i < 1080; ++i) {
        r.BlockSeries(0)->push_back({i / 6.0, 5.1});
        r.BlockSeries(1)->push_back({i / 6.0, 4.9});
    }
    if (!db.SaveRecord(r, false))
        std::printf("the 3-hour test was not saved\n");
}

void BuildCache(const std::string& home, int records) {
    fs::remove_all(home);
    WriteConfig(home);
    platform::SetProgramFolder(home);
    app::TVoktSettings settings;
    settings.Load(home + "/config.ini");
    journal::TScriptedPrompts prompts(true);
    const double t0 = NowMs();
    {
        journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
        db.PasswordCost = journal::MinimumCost();
        db.OpenJournal();
    }
    FillSummaries(home + "/" + settings.JournalDB, settings.CryptKey, records - 1);
    {
        journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
        db.OpenJournal();
        SaveChartTest(db);
    }
    std::ofstream(home + "/ready") << records << "\n";
    std::printf("Journal of %d records built in %.1f s (kept in %s)\n", records, (NowMs() - t0) / 1000,
                home.c_str());
}

int CachedRecords(const std::string& home) {
    std::ifstream ready(home + "/ready");
    int records = 0;
    ready >> records;
    return records;
}

// The time of one step until the page has drawn it.
template <typename Step>
double Timed(desk::TJournalPage& page, Step step) {
    const double t0 = NowMs();
    step();
    page.repaint();
    QApplication::processEvents();
    return NowMs() - t0;
}

int DateRow(QListWidget* dates, const char* text) {
    for (int i = 0; i < dates->count(); ++i)
        if (dates->item(i)->text() == text)
            return i;
    return -1;
}

void ChooseDate(QListWidget* dates, int row) {
    dates->setCurrentRow(row);
    emit dates->itemClicked(dates->item(row));
}

void Verdict(const char* what, double value, double limit) {
    std::printf("%-58s %8.1f ms  limit %6.0f ms  ratio %.2f  %s\n", what, value, limit, value / limit,
                value <= limit ? "ok" : "OVER");
}

}  // namespace

int main(int argc, char** argv) {
    int records = 1000000;
    bool rebuild = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0 && i + 1 < argc)
            records = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--rebuild") == 0)
            rebuild = true;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string self = fs::absolute(fs::path(argv[0])).parent_path().string();
    const std::string cache = self + "/journalpage-cache";
    const std::string home = self + "/journalpage-run";
    if (rebuild || CachedRecords(cache) != records)
        BuildCache(cache, records);
    else
        std::printf("Journal of %d records reused from %s\n", records, cache.c_str());
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy(cache, home, fs::copy_options::recursive);

    QApplication application(argc, argv);
    desk::AttachMainThread();
    platform::SetProgramFolder(home);
    app::TVoktSettings settings;
    settings.Load(home + "/config.ini");
    TBenchPrompts prompts;
    journal::TVoktDataBase db(settings.JournalDB, settings, prompts);
    db.OpenJournal();

    desk::TJournalPage page;
    page.SetJournal(&db, &settings);
    page.resize(1366, 640);
    page.show();
    QApplication::processEvents();
    auto* dates = page.findChild<QListWidget*>("lbBegin");

    std::vector<double> shown;
    for (int i = 0; i < 5; ++i)
        shown.push_back(Timed(page, [&] { page.ShowJournal(false); }));
    std::printf("%d dates listed; the first (cold) showing took %.1f ms\n", dates->count(), shown.front());
    Verdict("Date list shown (median of 5)", Median(shown), kDatesLimitMs);

    const int day200 = DateRow(dates, kDay200);
    const int chartDay = DateRow(dates, kChartDay);
    if (day200 < 0 || chartDay < 0) {
        std::printf("the seeded days are missing\n");
        return 1;
    }
    std::vector<double> day, chart;
    for (int i = 0; i < 5; ++i) {
        // Another day in between, so each choice reads its day afresh.
        day.push_back(Timed(page, [&] { ChooseDate(dates, day200); }));
        chart.push_back(Timed(page, [&] { ChooseDate(dates, chartDay); }));
    }
    Verdict("Switching to a day of 200 tests (median of 5)", Median(day), kDayLimitMs);
    Verdict("Opening a test with a 3-hour chart (median of 5)", Median(chart), kChartLimitMs);

    // The page's own worker moves the first 28 days of 2010 (about 10 000
    // tests) while the window's thread keeps a 10 ms timer. The page reads
    // the journal again once the worker is done: that is the date list's
    // figure above, told apart here.
    double last = NowMs();
    double longest = 0;
    double workerEnd = 0;
    std::atomic<bool> working{true};
    QTimer tick;
    tick.setInterval(10);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const double now = NowMs();
        if (working)
            longest = std::max(longest, now - last);
        last = now;
    });
    journal::TTransferResult moved;
    QEventLoop wait;
    QObject::connect(&page, &desk::TJournalPage::JobFinished, &wait, &QEventLoop::quit);
    const double m0 = NowMs();
    tick.start();
    last = NowMs();
    page.RunJob([&] {
        moved = journal::MoveToArchive(db, {2010, 1, 1}, {2010, 1, 28});
        workerEnd = NowMs();
        working = false;
    });
    wait.exec();
    tick.stop();
    std::printf("Moved %lld tests to the archive in %.1f s; the page read the journal again in %.1f ms\n",
                static_cast<long long>(moved.Moved), (workerEnd - m0) / 1000, NowMs() - workerEnd);
    Verdict("Longest pause of the window's 10 ms timer during the move", longest, kGapLimitMs);
    return 0;
}
