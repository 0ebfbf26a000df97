// Scenario benchmark of the journal on real encrypted SQLCipher files:
//   1. SaveRecord of a 3-hour test (10 800 samples, 25 table rows,
//      5 comments), mirror off and on;
//   2. ListDates and ListRecords on a journal of N records (1 000 000 by
//      default, --records N);
//   3. moving 10 000 records to the archive, against the same rows inserted
//      with raw prepared statements in one transaction (five rounds by
//      default, --rounds N; the ratios' medians).
// Run: bench_journal [--records N] [--move N] [--rounds N] [--only save|list|move]
#define SQLITE_HAS_CODEC 1
#include "journal/JournalMaintenance.h"
#include "journal/JournalPrompts.h"
#include "journal/SQLiteDatabase.h"
#include "journal/VoktDataBase.h"

#include "app/Settings.h"
#include "platform/FileCopy.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace journal;

namespace {

double NowMs() {
    using namespace std::chrono;
    // A steady clock has an arbitrary zero and does not jump when the system time is set, so its
    // values serve for differences only.
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// The process's CPU time: on a shared machine the wall time also holds the
// waits for a core and for the disk.
double CpuMs() {
    // This clock adds up the CPU time of the process's threads, so a stage that works on several
    // threads at once can show more CPU time than wall time.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000 + double(t.tv_nsec) / 1e6;
}

// Sorts its own copy, leaving the caller's order alone. With an even count it returns the upper of
// the two middle values: for 1, 2, 3, 4 the index is 2 and the result 3. An empty list gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Prompts that note when each stage of a long operation began.
class TTimedPrompts : public TScriptedPrompts {
public:
    TTimedPrompts() : TScriptedPrompts(true) {}
    void ProgressStart(uint64_t total) override {
        // A new operation drops the marks of the previous one, so Breakdown describes the latest
        // operation. The first stage has no text of its own and is named here.
        Stages.clear();
        Stages.push_back({"copy", NowMs(), CpuMs()});
        TScriptedPrompts::ProgressStart(total);
    }
    void ProgressText(const std::string& text) override {
        Stages.push_back({text, NowMs(), CpuMs()});
        TScriptedPrompts::ProgressText(text);
    }
    void ProgressEnd() override {
        // The mark with no name closes the last stage; without it that stage would have no end
        // time and Breakdown would leave it out.
        Stages.push_back({"", NowMs(), CpuMs()});
        TScriptedPrompts::ProgressEnd();
    }
    // Takes a stage's length as the distance to the next mark, cut to whole milliseconds. Marks
    // "copy" at 0, "delete" at 120.7 and the closing one at 150.9 give 120 ms and 30 ms.
    std::string Breakdown() const {
        std::string out;
        // Written as i + 1 < size because size() - 1 would wrap round to a huge number when no
        // stage was noted.
        for (size_t i = 0; i + 1 < Stages.size(); ++i)
            out += (out.empty() ? "" : ", ") + Stages[i].Name + " " +
                   std::to_string(int(Stages[i + 1].Wall - Stages[i].Wall)) + " ms (CPU " +
                   std::to_string(int(Stages[i + 1].Cpu - Stages[i].Cpu)) + ")";
        return out;
    }
    struct TStage {
        std::string Name;
        double Wall;
        double Cpu;
    };
    std::vector<TStage> Stages;
};

// A throwaway program folder with its settings and prompts. Its destructor deletes the folder, so
// a database from Open must be gone by then: callers declare it after the station, and it is
// destroyed first.
struct TStation {
    std::string Home;
    app::TVoktSettings Settings;
    TTimedPrompts Prompts;

    explicit TStation(const std::string& name) {
        Home = (std::filesystem::temp_directory_path() / name).string();
        // Leftovers of an interrupted run would otherwise add their records to this one.
        std::filesystem::remove_all(Home);
        std::filesystem::create_directories(Home + "/Backup");
        // The variable belongs to the whole process, so a later station replaces it. Two stations
        // are not meant to live at once.
        setenv("OVIT_HOME", Home.c_str(), 1);
        // The stream is a temporary, closed at the end of this statement, so the text is in the
        // file before Load reads it.
        std::ofstream(Home + "/config.ini") << "[VOKT]\r\nCryptDB=1\r\n";
        Settings.Load(Home + "/config.ini");
    }
    ~TStation() { std::filesystem::remove_all(Home); }
    // Gives the caller a new database object on the same Journal.db3 at each call. It uses the
    // station's Settings as they are then, so a setting must be changed before the call.
    std::unique_ptr<TVoktDataBase> Open() {
        auto db = std::make_unique<TVoktDataBase>("Journal.db3", Settings, Prompts);
        // Set before OpenJournal, so that the opening already works with this cost.
        db->PasswordCost = MinimumCost();
        db->OpenJournal();
        return db;
    }
};

// Builds a certificate dated in March 2017 whose content depends on the arguments alone, so rounds
// are comparable. The samples, table rows and comments set its size.
std::unique_ptr<TVU45Proxy> Record(int day, int samples, int rows, int comments) {
    auto r = std::make_unique<TVU45Proxy>();
    // Gives the fields a value first; the calls below then overwrite those that need a real date,
    // time or number. The loop has to stay ahead of them.
    for (int i = 0; i < VU45FieldCount; ++i)
        r->SetFieldText(i, "12345");
    // Pads the day to two digits: 5 gives "05.03.2017", the day that the move benchmark asks for
    // as its period.
    const std::string date = (day < 10 ? "0" : "") + std::to_string(day) + ".03.2017";
    r->SetFieldText("DatePresentTrain", date);
    r->SetFieldText("DateBeginWork", date);
    r->SetFieldText("DateEndWork", date);
    r->SetFieldText("TimeBeginWork", "08:00");
    r->SetFieldText("PressureGo", "5,2");
    // One sample a second, with the time in minutes: 10800 samples run from 0 to just under 180.
    // Every 600th carries a text, which makes 18 of them in a 3-hour test.
    for (int i = 0; i < samples; ++i)
        r->AddSample({3, i / 60.0, 5.0 + (i % 50) * 0.01, 7.9, double(i % 40), i % 600 == 0 ? "Торможение" : ""});
    // A tenth of the points at ten times the step, so both series cover the same span as the
    // samples: 1080 points at i / 6.0 end at about 179.8 minutes.
    for (int i = 0; i < samples / 10; ++i) {
        r->BlockSeries(0)->push_back({i / 6.0, 5.1});
        r->BlockSeries(1)->push_back({i / 6.0, 4.9});
    }
    // The first column runs from "3,5" to "22,5" and then starts again, so 25 rows repeat the
    // first five values.
    for (int i = 0; i < rows; ++i)
        r->AddTableRow(std::to_string(3 + i % 20) + ",5", "10", "35");
    for (int i = 0; i < comments; ++i) {
        auto c = std::make_unique<TComment>();
        c->Text = "Замечание осмотрщика";
        r->Comments.Add(std::move(c));
    }
    return r;
}

// Saves the same long certificate many times into one growing journal and prints the spread of the
// times. The mirror case first needs a copy of the journal in the Backup folder.
void SaveLongTest(bool mirror) {
    TStation station("ovit-bench-save");
    auto db = station.Open();
    if (mirror) {
        // The first opening has created the journal. The object is let go before the file is
        // copied, and the new one is made after BackUp is set.
        db.reset();
        platform::CopyFileChunked(station.Home + "/Journal.db3", station.Home + "/Backup/journal.back");
        station.Settings.BackUp = true;
        db = station.Open();
    }
    // Enough saves that the logs are folded into the files several times.
    constexpr int rounds = 81;
    std::vector<double> times, cpu;
    for (int i = 0; i < rounds; ++i) {
        // A new record for each save, built before the clocks are read, so that building it is not
        // measured and no save gets an object that was saved before.
        auto r = Record(5, 10800, 25, 5);
        const double t0 = NowMs();
        const double c0 = CpuMs();
        if (!db->SaveRecord(*r, false))
            std::printf("  save failed\n");
        cpu.push_back(CpuMs() - c0);
        times.push_back(NowMs() - t0);
    }
    double total = 0;
    // The mean is printed beside the median because a few slow saves move the mean and hardly
    // touch the median.
    for (double t : times)
        total += t;
    // The mean carries the saves that fold the log into the file.
    std::printf("SaveRecord, 3-hour test, encrypted, mirror %s: median %.1f ms (CPU %.1f ms), mean %.1f, min %.1f, "
                "max %.1f (%d records); target: median <= 30 ms with the mirror\n",
                mirror ? "on " : "off", Median(times), Median(cpu), total / rounds,
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), rounds);
}

// Summary rows straight through SQLite: building a journal of a million
// certificates through SaveRecord would take longer than what it measures.
void FillSummaries(const std::string& path, int records) {
    // Expects the file and its tables to exist already; ListLargeJournal opens and closes the
    // station's journal first for that reason.
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // SQLCipher needs the key before the first statement touches the file; without it the pages
    // cannot be read.
    sqlite3_key(db, "Ruvelo3", 7);
    // One transaction for the whole fill. Left to themselves, the inserts would each be committed
    // separately, which is far slower.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    // ?1 is used for the three date columns and ?2 for the start time, so two bindings fill four
    // columns.
    sqlite3_prepare_v2(db,
                       "INSERT INTO VU45 (AllOs, TimePresentTrain, DatePresentTrain, TimeBeginWork, DateBeginWork, "
                       "TimeEndWork, DateEndWork, TrainNumber, Way, OperatorName, Smena) "
                       "VALUES ('240', '07:50', ?1, ?2, ?1, '09:30', ?1, '2001', 'Путь 3', 'Иванов', '1')",
                       -1, &st, nullptr);
    const int days = 2740;  // about 365 certificates a day
    for (int i = 0; i < records; ++i) {
        // Neighbouring records go to different days, and the days fill evenly: record 2740 is the
        // second one of day 0.
        const int day = i % days;
        char date[16];
        // Months have 28 days here and a year 336, so each date is valid without a calendar. Day 0
        // is 2010-01-01, day 28 is 2010-02-01, day 336 is 2011-01-01. In this form text order is
        // also date order.
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", 2010 + day / 336, 1 + (day / 28) % 12, 1 + day % 28);
        char time[8];
        // i / days is the record's number within its day. The hour moves first and the minute
        // after 24 records: number 25 gets 01:01. Times repeat only after 1440 records in one day.
        std::snprintf(time, sizeof time, "%02d:%02d", (i / days) % 24, (i / days / 24) % 60);
        sqlite3_bind_text(st, 1, date, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, time, -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        // A stepped statement has to be reset before it can be bound and run again.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Measures the two lists on a large journal, prints the query plans behind such lookups, then
// marks records deleted and measures the dates again.
void ListLargeJournal(int records) {
    TStation station("ovit-bench-list");
    // Opened and dropped at once, just to have the journal file made before the rows are written
    // straight into it.
    station.Open().reset();
    const double f0 = NowMs();
    FillSummaries(station.Home + "/Journal.db3", records);
    std::printf("Journal of %d records built in %.1f s\n", records, (NowMs() - f0) / 1000);
    // Opened before the first clock reading, so the opening is not part of the ListDates time.
    auto db = station.Open();
    const double t0 = NowMs();
    const auto dates = db->ListDates();
    const double t1 = NowMs();
    // Takes a date from the middle of the list, away from both ends. The fixed date stands in if
    // the list failed or is empty, so ListRecords still has an argument.
    const std::string date = dates && !dates->empty() ? dates->at(dates->size() / 2) : "01.01.2010";
    const auto list = db->ListRecords(date);
    const double t2 = NowMs();
    std::printf("ListDates on %d records: %.1f ms (%zu dates)\n", records, t1 - t0, dates ? dates->size() : 0);
    std::printf("ListRecords of %s: %.1f ms (%d records)\n", date.c_str(), t2 - t1, list ? list->Count() : 0);
    auto plan = db->Main()->Query(
        "EXPLAIN QUERY PLAN SELECT [ID], [AllOs], [TimePresentTrain], [DatePresentTrain], [TimeBeginWork], "
        "[DateBeginWork], [TimeEndWork], [DateEndWork], [TrainNumber], [Way], [OperatorName], [Smena] FROM [VU45] "
        "WHERE [DatePresentTrain] = '2014-01-26' AND [Deleted] = 0 ORDER BY [TimeBeginWork] DESC");
    // The fourth column of EXPLAIN QUERY PLAN holds the readable step, which tells a search
    // through an index from a scan of the table.
    for (bool more = plan->First(); more; more = plan->Next())
        std::printf("  plan: %s\n", plan->AsText(3).c_str());
    // Every hundredth certificate deleted, and one whole day: the list
    // leaves that day out.
    db->Main()->Execute("UPDATE VU45 SET Deleted = 1 WHERE ID % 100 = 0 OR DatePresentTrain = '2012-05-14'");
    const double d0 = NowMs();
    const auto live = db->ListDates();
    // This reading ends the ListDates time and also starts the time of the DISTINCT query, so
    // nothing else should come between them.
    const double d1 = NowMs();
    // The list as a scan of every distinct day would give it, for scale.
    const auto all = db->Main()->Query("SELECT DISTINCT DatePresentTrain FROM [VU45] WHERE [Deleted] = 0 "
                                       "ORDER BY DatePresentTrain DESC");
    std::printf("ListDates with deleted certificates: %.1f ms (%zu dates); a DISTINCT scan of the index: %.1f ms "
                "(%d dates)\n",
                d1 - d0, live ? live->size() : 0, NowMs() - d1, all->RowCount());
    // Plans the lookup of the latest live date before a given one, to show whether an index
    // answers it.
    auto datesPlan = db->Main()->Query(
        "EXPLAIN QUERY PLAN SELECT MAX(DatePresentTrain) FROM [VU45] WHERE DatePresentTrain < '2014-01-26' "
        "AND [Deleted] = 0");
    for (bool more = datesPlan->First(); more; more = datesPlan->Next())
        std::printf("  plan: %s\n", datesPlan->AsText(3).c_str());
}

// "[field], [field], ..." of the certificate's fields and as many "?".
std::pair<std::string, std::string> FieldColumnsAndMarks() {
    std::string columns, marks;
    // InsertRecord binds field number f to mark f + 1, so the names must come in the order of the
    // field numbers. The brackets quote a name for SQL.
    for (const std::string& name : VU45FieldNames()) {
        columns += (columns.empty() ? "[" : ", [") + name + "]";
        marks += marks.empty() ? "?" : ", ?";
    }
    return {columns, marks};
}

// The rows of the transfer lists inserted with statements prepared once,
// all of them in one transaction, as the move writes the archive. Only the
// transaction and the inserts are timed, not the opening.
class TRawInserter {
public:
    // Works on a file whose tables exist already and sets no key on it. The transaction begun here
    // stays open over the Insert calls until Commit; closing without Commit would roll the rows
    // back.
    explicit TRawInserter(const std::string& path) {
        sqlite3_open(path.c_str(), &db_);
        const auto [columns, marks] = FieldColumnsAndMarks();
        // The marks of the fields are followed by three more for the blobs, in the order in which
        // InsertRecord binds them.
        sqlite3_prepare_v2(db_, ("INSERT INTO VU45 (" + columns + ", Data, MiHead, MiEnd) VALUES (" + marks +
                                 ", ?, ?, ?)").c_str(),
                           -1, &record_, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO VU45PressTable (PressOs, EnterOs, PressBlock, VU45ID) VALUES (?, ?, ?, ?)",
                           -1, &row_, nullptr);
        sqlite3_prepare_v2(db_, "INSERT INTO Comments (Comment, VU45_ID, Deleted, DateCreate) VALUES (?, ?, 0, ?)", -1,
                           &comment_, nullptr);
        Timed([this] { sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr); });
    }
    // The statements go first, because sqlite3_close refuses to close a connection that still has
    // unfinalized ones.
    ~TRawInserter() {
        for (sqlite3_stmt* st : {record_, row_, comment_})
            sqlite3_finalize(st);
        sqlite3_close(db_);
    }
    // A copy would finalize the same statements and close the same connection a second time.
    TRawInserter(const TRawInserter&) = delete;
    TRawInserter& operator=(const TRawInserter&) = delete;

    // Called once for each loaded page; the time adds up in Wall and Cpu, while the loading
    // between calls stays out.
    void Insert(TVU45ProxyList& records) {
        Timed([&] {
            for (int i = 0; i < records.Count(); ++i)
                InsertRecord(*records.Item(i));
        });
    }
    void Commit() {
        Timed([this] { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); });
    }
    // Milliseconds summed over BEGIN, the inserts and COMMIT. They are complete only after Commit
    // has returned.
    double Wall = 0;
    double Cpu = 0;

private:
    template <class F>
    void Timed(F f) {
        const double t0 = NowMs();
        const double c0 = CpuMs();
        f();
        Cpu += CpuMs() - c0;
        Wall += NowMs() - t0;
    }

    // Writes the certificate first and its table rows and comments after it, since these need the
    // id that the first insert produces. Turning the samples and series into text is part of the
    // measured time.
    void InsertRecord(const TVU45Proxy& r) {
        for (int f = 0; f < VU45FieldCount; ++f) {
            // A field without a value must be bound to NULL explicitly: bindings outlive
            // sqlite3_reset, and the previous record's text would otherwise be written again.
            const auto v = r.GetField(f).Value;
            if (v)
                sqlite3_bind_text(record_, f + 1, v->data(), int(v->size()), SQLITE_TRANSIENT);
            else
                sqlite3_bind_null(record_, f + 1);
        }
        const std::string data = SamplesText(r.Samples());
        const std::string head = SeriesText(*r.BlockSeries(0));
        const std::string tail = SeriesText(*r.BlockSeries(1));
        // Parameters count from 1, so the fields take 1 to VU45FieldCount and the blobs the next
        // three numbers.
        sqlite3_bind_blob(record_, VU45FieldCount + 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(record_, VU45FieldCount + 2, head.data(), int(head.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(record_, VU45FieldCount + 3, tail.data(), int(tail.size()), SQLITE_TRANSIENT);
        sqlite3_step(record_);
        sqlite3_reset(record_);
        // Read before the rows and comments go in, because each of those inserts changes the last
        // rowid.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db_);
        for (const TVU45TableRow& t : r.TableRows()) {
            sqlite3_bind_text(row_, 1, t.PressOs.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row_, 2, t.EnterOs.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(row_, 3, t.PressBlock.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(row_, 4, id);
            sqlite3_step(row_);
            sqlite3_reset(row_);
        }
        for (int c = 0; c < r.Comments.Count(); ++c) {
            const TComment& k = *r.Comments.Item(c);
            sqlite3_bind_text(comment_, 1, k.Text.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(comment_, 2, id);
            sqlite3_bind_text(comment_, 3, k.DateCreate.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(comment_);
            sqlite3_reset(comment_);
        }
    }

    // Null until the constructor fills them; finalizing a null statement does nothing, so the
    // destructor copes with a statement that was not prepared.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* record_ = nullptr;
    sqlite3_stmt* row_ = nullptr;
    sqlite3_stmt* comment_ = nullptr;
};

// The whole move done with statements prepared once: read the period's rows
// with their table rows and comments from the keyed journal, insert them
// into the archive in one transaction, then delete them from the journal in
// one transaction (freed pages not overwritten, as the program does). The
// blobs pass through as stored.
double RawMove(const std::string& journalPath, const std::string& archivePath) {
    // The source is the encrypted journal and gets the key; the target archive is opened without
    // one.
    sqlite3 *src = nullptr, *dst = nullptr;
    sqlite3_open(journalPath.c_str(), &src);
    sqlite3_key(src, "Ruvelo3", 7);
    sqlite3_open(archivePath.c_str(), &dst);
    // Starts after both files are opened and the key is set, so the time covers preparing the
    // statements, copying and deleting.
    const double t0 = NowMs();
    const auto [columns, marks] = FieldColumnsAndMarks();
    // The columns copied one to one: the fields, three blobs and Deleted. ID comes after them in
    // the SELECT, at zero-based index n, and is not copied, since the archive gives its own.
    const int n = VU45FieldCount + 4;
    sqlite3_stmt *read = nullptr, *readRows = nullptr, *readComments = nullptr;
    sqlite3_prepare_v2(src, ("SELECT " + columns + ", Data, MiHead, MiEnd, Deleted, ID FROM VU45 WHERE "
                             "DatePresentTrain >= '2017-03-05' AND DatePresentTrain <= '2017-03-05'").c_str(),
                       -1, &read, nullptr);
    sqlite3_prepare_v2(src, "SELECT PressOs, EnterOs, PressBlock FROM VU45PressTable WHERE VU45ID = ?", -1, &readRows,
                       nullptr);
    sqlite3_prepare_v2(src, "SELECT Comment, Deleted, DateCreate, DateModify FROM Comments WHERE VU45_ID = ?", -1,
                       &readComments, nullptr);
    sqlite3_stmt *write = nullptr, *writeRow = nullptr, *writeComment = nullptr;
    sqlite3_prepare_v2(dst, ("INSERT INTO VU45 (" + columns + ", Data, MiHead, MiEnd, Deleted) VALUES (" + marks +
                             ", ?, ?, ?, ?)").c_str(),
                       -1, &write, nullptr);
    sqlite3_prepare_v2(dst, "INSERT INTO VU45PressTable (PressOs, EnterOs, PressBlock, VU45ID) VALUES (?, ?, ?, ?)",
                       -1, &writeRow, nullptr);
    sqlite3_prepare_v2(dst, "INSERT INTO Comments (Comment, Deleted, DateCreate, DateModify, VU45_ID) "
                            "VALUES (?, ?, ?, ?, ?)",
                       -1, &writeComment, nullptr);
    std::string ids;
    sqlite3_exec(dst, "BEGIN", nullptr, nullptr, nullptr);
    while (sqlite3_step(read) == SQLITE_ROW) {
        // Columns count from 0 and parameters from 1. Passing the value itself keeps its type,
        // NULL included, with no conversion to text.
        for (int c = 0; c < n; ++c)
            sqlite3_bind_value(write, c + 1, sqlite3_column_value(read, c));
        sqlite3_step(write);
        sqlite3_reset(write);
        // Two ids are needed from here on: the archive's for the inserted children, the journal's
        // to find them and to delete the record later.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(dst);
        const sqlite3_int64 sourceId = sqlite3_column_int64(read, n);
        ids += (ids.empty() ? "" : ", ") + std::to_string(sourceId);
        // One loop serves both child tables: count columns are copied and the new parent id
        // follows as parameter count + 1, that is 4 for table rows and 5 for comments.
        for (auto [from, to, count] : {std::tuple{readRows, writeRow, 3}, std::tuple{readComments, writeComment, 4}}) {
            sqlite3_bind_int64(from, 1, sourceId);
            while (sqlite3_step(from) == SQLITE_ROW) {
                for (int c = 0; c < count; ++c)
                    sqlite3_bind_value(to, c + 1, sqlite3_column_value(from, c));
                sqlite3_bind_int64(to, count + 1, id);
                sqlite3_step(to);
                sqlite3_reset(to);
            }
            // Makes the reader ready for the next certificate's id.
            sqlite3_reset(from);
        }
    }
    // The archive is committed before anything is deleted from the journal, so a stop in between
    // leaves the rows in both files and not in neither.
    sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr);
    for (sqlite3_stmt* st : {read, readRows, readComments, write, writeRow, writeComment})
        sqlite3_finalize(st);
    sqlite3_exec(src, "PRAGMA foreign_keys = ON; PRAGMA secure_delete = 0; BEGIN", nullptr, nullptr, nullptr);
    // If no row matched, the list is empty; SQLite accepts IN () and deletes nothing.
    sqlite3_exec(src, ("DELETE FROM VU45 WHERE ID IN (" + ids + ")").c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(src, "COMMIT", nullptr, nullptr, nullptr);
    const double elapsed = NowMs() - t0;
    sqlite3_close(src);
    sqlite3_close(dst);
    return elapsed;
}

// Times in milliseconds for one round. Raw covers the inserts and their transaction alone, while
// RawMove also covers reading and deleting, so the two baselines are not interchangeable.
struct TMoveRound {
    int64_t Moved = 0;
    double Move = 0;
    double MoveCpu = 0;
    double Raw = 0;
    double RawCpu = 0;
    double RawMove = 0;
};

// One round on a journal of its own: the raw figures first, on copies of
// the same rows, then the move itself.
TMoveRound MoveRound(int records) {
    TStation station("ovit-bench-move");
    auto db = station.Open();
    db->BeginBatch();
    // The records share one date, so the single-day period used below takes in all that were
    // saved. They are much shorter than the 3-hour test: 300 samples each.
    for (int i = 0; i < records; ++i) {
        auto r = Record(5, 300, 10, 2);
        db->SaveRecord(*r, false);
    }
    db->EndBatch();

    TMoveRound round;
    // The raw baseline gets the same rows, read the same way, into an
    // archive of its own.
    db->PrepareTransfer({2017, 3, 5}, {2017, 3, 5});
    {
        // Opened just to have the archive made; the object ends with this block, before
        // TRawInserter opens the same file itself.
        TVoktDataBase rawArchive("Raw.db3", station.Settings, station.Prompts);
        rawArchive.OpenArchive();
    }
    {
        TRawInserter inserter(station.Home + "/Raw.db3");
        // Loads and inserts page by page, so memory holds a page and not the whole period. The
        // loading stands outside Insert and is not timed.
        for (int offset = 0; offset < records; offset += TransferPageSize) {
            db->LoadTransferPage(TransferPageSize, offset, true);
            inserter.Insert(db->TransferList());
        }
        // Must come before the two sums are read, since the commit adds its own time to them.
        inserter.Commit();
        round.Raw = inserter.Wall;
        round.RawCpu = inserter.Cpu;
    }
    db->DropTransfer(true);
    // RawMove deletes what it has moved, so it works on a copy; the journal itself keeps its rows
    // for MoveToArchive.
    platform::CopyFileChunked(station.Home + "/Journal.db3", station.Home + "/RawJournal.db3");
    {
        TVoktDataBase rawArchive("RawMove.db3", station.Settings, station.Prompts);
        rawArchive.PasswordCost = MinimumCost();
        rawArchive.OpenArchive();
    }
    round.RawMove = RawMove(station.Home + "/RawJournal.db3", station.Home + "/RawMove.db3");

    station.Prompts.Errors.clear();  // (the first start's box)
    const double t0 = NowMs();
    const double c0 = CpuMs();
    // The station's prompts receive the progress of this call, which is where the stages printed
    // by Breakdown come from.
    round.Moved = MoveToArchive(*db, {2017, 3, 5}, {2017, 3, 5}).Moved;
    round.Move = NowMs() - t0;
    round.MoveCpu = CpuMs() - c0;
    // Prints what the move reported as errors, so that a short time caused by a failure is not
    // taken for a good result.
    for (const std::string& error : station.Prompts.Errors)
        std::printf("  error: %s\n", error.c_str());
    std::printf("Move %lld records to the archive: %.0f ms, CPU %.0f ms (%s); raw inserts %.0f ms, CPU %.0f ms; "
                "raw move %.0f ms\n",
                static_cast<long long>(round.Moved), round.Move, round.MoveCpu,
                station.Prompts.Breakdown().c_str(), round.Raw, round.RawCpu, round.RawMove);
    return round;
}

// The machine's load moves single runs by a fifth either way: the ratios
// are taken round by round and their medians shown.
void MoveToArchiveBench(int records, int rounds) {
    std::vector<double> move, moveCpu, raw, ratio, ratioCpu, rawMoveRatio;
    for (int i = 0; i < rounds; ++i) {
        const TMoveRound r = MoveRound(records);
        move.push_back(r.Move);
        moveCpu.push_back(r.MoveCpu);
        raw.push_back(r.Raw);
        // The median of ratios differs from the ratio of medians: moves of 3000, 4000, 5000
        // against raw 2000, 4000, 2500 give 1.5, 1.0, 2.0 and a median of 1.5, not 4000 / 2500 =
        // 1.6. A zero time gives 0 instead of a division by zero.
        ratio.push_back(r.Raw > 0 ? r.Move / r.Raw : 0.0);
        ratioCpu.push_back(r.RawCpu > 0 ? r.MoveCpu / r.RawCpu : 0.0);
        rawMoveRatio.push_back(r.RawMove > 0 ? r.Move / r.RawMove : 0.0);
    }
    std::printf("Move, median of %d rounds: %.0f ms (CPU %.0f ms); target <= 5000 ms\n", rounds, Median(move),
                Median(moveCpu));
    std::printf("Raw prepared inserts of the same rows, one transaction: median %.0f ms; ratio median %.2f (CPU %.2f), "
                "range %.2f-%.2f; target <= 1.5\n",
                Median(raw), Median(ratio), Median(ratioCpu), *std::min_element(ratio.begin(), ratio.end()),
                *std::max_element(ratio.begin(), ratio.end()));
    std::printf("Raw prepared move of the same rows (read, insert, delete; no vacuum): ratio median %.2f\n",
                Median(rawMoveRatio));
}

}  // namespace

int main(int argc, char** argv) {
    int records = 1000000;
    int move = 10000;
    // The option is raised to at least 1, because MoveToArchiveBench dereferences the smallest and
    // largest ratio, which an empty list does not have.
    int rounds = 5;
    std::string only;
    // Options come as name and value pairs. A last name without a value is ignored, and an unknown
    // name is skipped together with its value.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--records") == 0)
            records = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--move") == 0)
            move = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--only") == 0)
            only = argv[i + 1];
    }
    // With no --only the three parts run in turn; a name that matches none of them runs nothing
    // and still returns 0.
    if (only.empty() || only == "save") {
        SaveLongTest(false);
        SaveLongTest(true);
    }
    if (only.empty() || only == "list")
        ListLargeJournal(records);
    if (only.empty() || only == "move")
        MoveToArchiveBench(move, rounds);
    return 0;
}
