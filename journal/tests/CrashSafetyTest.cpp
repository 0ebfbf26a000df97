// A station that loses power in the middle of a write: for each write path
// a child process opens the journal as the program does and repeats the
// operation until it is killed with SIGKILL at a random moment. After each
// kill every file passes its check, every certificate in it is whole or
// absent, and no stored certificate is lost.
//
// Kills per path: OVIT_KILLS (default 30; scripts/soak runs more).
#include "JournalTestSupport.h"

#include "journal/JournalMaintenance.h"
#include "journal/SQLiteDatabase.h"

#include "platform/FileCopy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace journal::test {
namespace {

const char* const Key = "Ruvelo3";
const char* const Date = "05.03.2017";
constexpr int StartRecords = 12;

int KillsPerPath() {
    const char* text = std::getenv("OVIT_KILLS");
    const int kills = text ? std::atoi(text) : 0;
    return kills > 0 ? kills : 30;
}

// A certificate that tells what a whole copy of it holds: its serial in
// Way, and its sample, table-row and comment counts in TrainNumber.
std::unique_ptr<TVU45Proxy> TaggedRecord(int serial, std::mt19937& random) {
    const int samples = 50 + int(random() % 800);
    const int rows = 1 + int(random() % 10);
    const int comments = 1 + int(random() % 4);
    auto r = FullRecord(Date, samples, rows, comments);
    r->SetFieldText("Way", "S" + std::to_string(serial));
    r->SetFieldText("TrainNumber",
                    std::to_string(samples) + "/" + std::to_string(rows) + "/" + std::to_string(comments));
    return r;
}

// What one file holds: the serials of its whole certificates (a serial may
// appear twice: a move cut short copies without deleting), or a problem.
struct TContent {
    std::multiset<std::string> Serials;
    std::string Problem;
    std::set<std::string> Distinct() const { return {Serials.begin(), Serials.end()}; }
};

// `whole`: every certificate must match its counts (else only the file's
// check and the orphan rows count).
TContent ReadContent(const std::string& path, const std::string& key, bool whole = true) {
    TContent result;
    try {
        TSQLiteDatabase db;
        db.Open(path, false);
        if (!key.empty())
            db.Key(key);
        if (db.Query("PRAGMA integrity_check")->AsText(0) != "ok")
            return {{}, path + ": integrity check failed"};
        // A file killed before its tables were written holds nothing: the
        // next opening takes it for no file.
        if (db.Query("SELECT COUNT(*) FROM sqlite_master")->AsInteger(0) == 0)
            return result;
        // A file killed between its creation and its upgrade is a new,
        // empty journal at version 1: the next opening upgrades it.
        if (db.Query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Comments'")->AsInteger(0) == 0) {
            if (db.Query("SELECT COUNT(*) FROM VU45")->AsInteger(0) != 0)
                result.Problem = path + ": certificates in a journal without its later tables";
            return result;
        }
        auto rows = db.Query(
            "SELECT Way, TrainNumber, "
            "length(CAST(Data AS TEXT)) - length(replace(CAST(Data AS TEXT), ';', '')) + 1, "
            "(SELECT COUNT(*) FROM VU45PressTable t WHERE t.VU45ID = v.ID), "
            "(SELECT COUNT(*) FROM Comments c WHERE c.VU45_ID = v.ID) FROM VU45 v");
        for (bool more = rows->First(); more; more = rows->Next()) {
            const std::string counts = rows->AsText(2) + "/" + rows->AsText(3) + "/" + rows->AsText(4);
            if (whole && rows->AsText(1) != counts)
                return {{}, path + ": " + rows->AsText(0) + " holds " + counts + " of " + rows->AsText(1)};
            result.Serials.insert(rows->AsText(0));
        }
        const int64_t orphans =
            db.Query("SELECT (SELECT COUNT(*) FROM VU45PressTable WHERE VU45ID NOT IN (SELECT ID FROM VU45)) + "
                     "(SELECT COUNT(*) FROM Comments WHERE VU45_ID NOT IN (SELECT ID FROM VU45))")
                ->AsInteger(0);
        if (orphans != 0)
            result.Problem = path + ": rows without their certificate";
    } catch (const std::exception& e) {
        result.Problem = path + ": " + e.what();
    }
    return result;
}

// ---- the write paths, as the child runs them ----

// The child's side: `tick()` tells the parent that one operation starts,
// `tick.Done()` that it ended, so the parent knows whether its kill landed
// inside one.
struct TTick {
    std::function<void(char)> Send;
    void operator()() const { Send('s'); }
    void Done() const { Send('e'); }
};
using TChildLoop = std::function<void(TVoktDataBase& db, std::mt19937& random, const TTick& tick)>;

[[noreturn]] void Fail(int code) {
    _exit(code);
}

void SaveLoop(TVoktDataBase& db, std::mt19937& random, const TTick& tick) {
    for (int serial = 1000000 + int(random() % 1000) * 1000;; ++serial) {
        auto r = TaggedRecord(serial, random);
        tick();
        if (!db.SaveRecord(*r, false))
            Fail(6);
        tick.Done();
    }
}

// Adds a table row and a comment and rewrites the counts, in one update.
void UpdateLoop(TVoktDataBase& db, std::mt19937& random, const TTick& tick) {
    for (;;) {
        auto list = db.ListRecords(Date);
        if (!list || list->Count() == 0)
            Fail(7);
        TVU45Proxy& r = *list->Item(int(random() % unsigned(list->Count())));
        db.LoadDetails(r);
        const std::string counts = r.GetField(r.FieldIndex("TrainNumber")).Value.value_or("");
        int samples = 0, rows = 0, comments = 0;
        if (std::sscanf(counts.c_str(), "%d/%d/%d", &samples, &rows, &comments) != 3)
            Fail(8);
        r.AddTableRow("9,5", "1", "2");
        auto c = std::make_unique<TComment>();
        c->Text = "Добавлено";
        r.Comments.Add(std::move(c));
        r.SetFieldText("TrainNumber", std::to_string(samples) + "/" + std::to_string(rows + 1) + "/" +
                                          std::to_string(comments + 1));
        tick();
        if (!db.UpdateRecord(r))
            Fail(9);
        tick.Done();
    }
}

void MarkDeletedLoop(TVoktDataBase& db, std::mt19937& random, const TTick& tick) {
    for (;;) {
        TVU45Proxy r(1 + int64_t(random() % StartRecords));
        tick();
        db.MarkDeleted(r);
        tick.Done();
    }
}

// Moving and restoring take turns, so that each always finds records to
// work on; only the one under test is announced.
void ArchiveLoop(TVoktDataBase& db, const TTick& tick, bool announceMove) {
    const TDate day{2017, 3, 5};
    const auto& prompts = static_cast<const TScriptedPrompts&>(db.Prompts());
    for (;;) {
        if (announceMove)
            tick();
        MoveToArchive(db, day, day);  // (an empty journal only says so)
        if (announceMove)
            tick.Done();
        else
            tick();
        RestoreFromArchive(db, {Date});
        if (!announceMove)
            tick.Done();
        if (!prompts.Errors.empty())
            Fail(10);
    }
}

void VacuumLoop(TVoktDataBase& db, std::mt19937&, const TTick& tick) {
    for (;;) {
        tick();
        db.Vacuum();
        tick.Done();
    }
}

void MirrorRestoreLoop(TVoktDataBase& db, std::mt19937&, const TTick& tick) {
    for (;;) {
        tick();
        db.CloseMirror();
        if (!db.RestoreFromMirror(db.Path(), "Восстановить?"))
            Fail(12);
        db.OpenMirror();
        tick.Done();
    }
}

// ---- the parent ----

struct TPath {
    const char* Name;
    TChildLoop Loop;
    int MaxOperations;    // the kill comes during one of the first few
    int MaxDelayMs;       // kills land up to this long after the announcement
    bool MirrorBehind;    // the journal commits first: the mirror never holds more
    // A kill between the journal's commit and the mirror's leaves the mirror
    // one update behind until the journal is opened again: its counts are
    // compared only after that opening has brought it in step.
    bool MirrorCounts;
    bool SameRecords;     // the path neither adds nor removes certificates
    bool UsesArchive;
};

// (the name alone in test listings)
void PrintTo(const TPath& path, std::ostream* out) {
    *out << path.Name;
}

class CrashSafetyTest : public JournalFixture, public ::testing::WithParamInterface<TPath> {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        Configure("CryptDB=1\r\nBackUp=1\r\n");
        auto db = OpenJournal();  // first start: a new journal
        db.reset();
        ASSERT_EQ(platform::CopyFileChunked(JournalPath(), MirrorPath()), 0);
        db = OpenJournal();
        ASSERT_TRUE(db->MirrorActive());
        std::mt19937 random(7);
        db->BeginBatch();
        for (int i = 0; i < StartRecords; ++i) {
            auto r = TaggedRecord(i, random);
            ASSERT_TRUE(db->SaveRecord(*r, false));
        }
        db->EndBatch();
        Prompts = TScriptedPrompts(true);
    }

    // Forks the child, lets it announce `operations` operations, waits a
    // random moment and kills it. False when the child ended by itself.
    // `inside`: the kill landed inside an operation.
    bool KillOneChild(std::mt19937& random, std::string& why, bool& inside) {
        int fds[2];
        if (pipe(fds) != 0)
            return why = "pipe", false;
        const unsigned seed = unsigned(random());
        const pid_t child = fork();
        if (child < 0)
            return why = "fork", false;
        if (child == 0) {
            close(fds[0]);
            RunChild(fds[1], seed);
        }
        close(fds[1]);
        const int operations = 1 + int(random() % unsigned(GetParam().MaxOperations));
        int seen = 0;
        char tick = 0;
        while (seen < operations && read(fds[0], &tick, 1) == 1)
            seen += tick == 's' ? 1 : 0;
        const int maxDelayUs = GetParam().MaxDelayMs * 1000;
        std::this_thread::sleep_for(std::chrono::microseconds(random() % unsigned(maxDelayUs)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // What the child said after the last counted start, up to its death.
        char rest = 0;
        while (read(fds[0], &rest, 1) == 1)
            tick = rest;
        inside = tick == 's';
        close(fds[0]);
        if (seen < operations || !WIFSIGNALED(status)) {
            why = "the child stopped by itself, status " + std::to_string(status) + " after " +
                  std::to_string(seen) + " operations";
            return false;
        }
        return true;
    }

    [[noreturn]] void RunChild(int pipeOut, unsigned seed) {
        TScriptedPrompts prompts(true);
        try {
            TVoktDataBase db("Journal.db3", Settings, prompts);
            db.PasswordCost = MinimumCost();
            db.OpenJournal();
            if (!db.MirrorActive())
                Fail(4);
            std::mt19937 random(seed);
            const TTick tick{[pipeOut](char t) {
                if (write(pipeOut, &t, 1) != 1)
                    Fail(5);
            }};
            GetParam().Loop(db, random, tick);
        } catch (...) {
            Fail(3);
        }
        Fail(2);
    }

};

TEST_P(CrashSafetyTest, EveryFileWholeAfterEachKill) {
    const TPath& path = GetParam();
    const int kills = KillsPerPath();
    std::mt19937 random(20170305);
    std::set<std::string> stored = ReadContent(JournalPath(), Key).Distinct();
    ASSERT_EQ(stored.size(), size_t(StartRecords));
    int interrupted = 0;
    for (int round = 0; round < kills; ++round) {
        SCOPED_TRACE(std::string(path.Name) + ", kill " + std::to_string(round));
        std::string why;
        bool inside = false;
        ASSERT_TRUE(KillOneChild(random, why, inside)) << why;
        interrupted += inside ? 1 : 0;

        const TContent main = ReadContent(JournalPath(), Key);
        const TContent mirror = ReadContent(MirrorPath(), Key, path.MirrorCounts);
        ASSERT_EQ(main.Problem, "");
        ASSERT_EQ(mirror.Problem, "");
        std::set<std::string> everywhere = main.Distinct();
        if (path.UsesArchive && std::filesystem::exists(ArchivePath())) {
            const TContent archive = ReadContent(ArchivePath(), "");
            ASSERT_EQ(archive.Problem, "");
            everywhere.insert(archive.Serials.begin(), archive.Serials.end());
        }
        for (const std::string& serial : stored)
            ASSERT_TRUE(everywhere.count(serial)) << "certificate " << serial << " lost";
        if (path.SameRecords) {
            ASSERT_EQ(main.Distinct(), stored);
        }
        if (path.MirrorBehind) {
            for (const std::string& serial : mirror.Distinct())
                ASSERT_TRUE(main.Serials.count(serial)) << "the mirror holds " << serial << ", the journal not";
        }
        stored = everywhere;

        // Opened again as the program opens it, the mirror holds every
        // certificate exactly as the journal does.
        auto reopened = MakeJournal();
        reopened->OpenJournal();
        ASSERT_TRUE(reopened->MirrorActive());
        ASSERT_EQ(RecordsDigest(*reopened->Mirror()), RecordsDigest(*reopened->Main()));
    }
    std::printf("[ kills    ] %s: %d, %d of them inside an operation\n", path.Name, kills, interrupted);
    // Saves are long enough that some kills must land inside one, or the
    // test proves nothing.
    if (std::string(path.Name) == "Save") {
        EXPECT_GT(interrupted, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CrashSafetyTest,
    ::testing::Values(
        TPath{"Save", SaveLoop, 4, 20, true, true, false, false},
        TPath{"Update", UpdateLoop, 3, 20, true, false, true, false},
        TPath{"MarkDeleted", MarkDeletedLoop, 3, 10, true, true, true, false},
        TPath{"MoveToArchive",
              [](TVoktDataBase& db, std::mt19937&, const TTick& tick) { ArchiveLoop(db, tick, true); }, 1, 300,
              false, true, false, true},
        TPath{"RestoreFromArchive",
              [](TVoktDataBase& db, std::mt19937&, const TTick& tick) { ArchiveLoop(db, tick, false); }, 1, 500,
              false, true, false, true},
        TPath{"Vacuum", VacuumLoop, 2, 60, true, true, true, false},
        TPath{"RestoreFromMirror", MirrorRestoreLoop, 2, 30, false, true, true, false}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace journal::test
