// A station that loses power while saving certificates: a child process
// saves full records in a loop and is killed with SIGKILL at random
// moments; after each kill the journal and its mirror must pass their check
// and hold every certificate either whole or not at all.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include "platform/FileCopy.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <thread>
#include <chrono>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace journal::test {
namespace {

constexpr int Kills = 100;
const char* const Key = "Ruvelo3";

// The child: opens the journal as the program does and saves records until
// it is killed, telling the parent through the pipe before each save.
[[noreturn]] void SaveForever(app::TVoktSettings& settings, int pipeOut, unsigned seed) {
    TScriptedPrompts prompts(false);
    try {
        TVoktDataBase db("Journal.db3", settings, prompts);
        db.PasswordCost = MinimumCost();
        db.OpenJournal();
        if (!db.MirrorActive())
            _exit(4);
        std::mt19937 random(seed);
        for (;;) {
            const int samples = 100 + int(random() % 3000);
            const int rows = 1 + int(random() % 25);
            const int comments = 1 + int(random() % 5);
            auto r = FullRecord("05.03.2017", samples, rows, comments);
            // what a whole record holds, for the parent to check
            r->SetFieldText("TrainNumber", std::to_string(samples) + "/" + std::to_string(rows) + "/" +
                                               std::to_string(comments));
            const char tick = 's';
            if (write(pipeOut, &tick, 1) != 1)
                _exit(5);
            if (!db.SaveRecord(*r, false))
                _exit(6);
        }
    } catch (...) {
        _exit(3);
    }
}

struct Check {
    std::set<int64_t> Ids;
    std::string Problem;
};

Check CheckFile(const std::string& path) {
    Check result;
    TSQLiteDatabase db;
    db.Open(path, false);
    db.Key(Key);
    if (db.Query("PRAGMA integrity_check")->AsText(0) != "ok")
        return {{}, path + ": integrity check failed"};
    auto rows = db.Query(
        "SELECT ID, TrainNumber, length(CAST(Data AS TEXT)) - length(replace(CAST(Data AS TEXT), ';', '')) + 1, "
        "(SELECT COUNT(*) FROM VU45PressTable t WHERE t.VU45ID = v.ID), "
        "(SELECT COUNT(*) FROM Comments c WHERE c.VU45_ID = v.ID) FROM VU45 v");
    for (bool more = rows->First(); more; more = rows->Next()) {
        const std::string whole = rows->AsText(2) + "/" + rows->AsText(3) + "/" + rows->AsText(4);
        if (rows->AsText(1) != whole)
            return {{}, path + ": record " + rows->AsText(0) + " holds " + whole + " of " + rows->AsText(1)};
        result.Ids.insert(rows->AsInteger(0));
    }
    const int64_t orphans =
        db.Query("SELECT (SELECT COUNT(*) FROM VU45PressTable WHERE VU45ID NOT IN (SELECT ID FROM VU45)) + "
                 "(SELECT COUNT(*) FROM Comments WHERE VU45_ID NOT IN (SELECT ID FROM VU45))")
            ->AsInteger(0);
    if (orphans != 0)
        result.Problem = path + ": rows without their certificate";
    return result;
}

class CrashSafetyTest : public JournalFixture {};

TEST_F(CrashSafetyTest, KilledWhileSavingLosesNothingStored) {
    Configure("CryptDB=1\r\nBackUp=1\r\n");
    {
        auto db = OpenJournal();  // first start: a new journal
        db.reset();
        ASSERT_EQ(platform::CopyFileChunked(JournalPath(), MirrorPath()), 0);
    }
    std::mt19937 random(20170305);
    size_t lastCount = 0;
    int interrupted = 0;  // kills that left a transaction half-done
    for (int round = 0; round < Kills; ++round) {
        SCOPED_TRACE("kill " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(Settings, fds[1], unsigned(random()));
        }
        close(fds[1]);
        // Kill during the k-th save: the child reports just before starting
        // it, so the signal lands somewhere inside that save.
        const int saves = 1 + int(random() % 4);
        int seen = 0;
        char tick = 0;
        while (seen < saves && read(fds[0], &tick, 1) == 1)
            ++seen;
        // A random moment inside (or just past) that save, so kills spread
        // over the whole transaction and not only its first instruction.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(fds[0]);
        ASSERT_EQ(seen, saves) << "the child stopped by itself, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));

        for (const std::string& path : {JournalPath(), MirrorPath()})
            if (std::filesystem::exists(path + "-journal") && std::filesystem::file_size(path + "-journal") > 0) {
                ++interrupted;
                break;
            }
        const Check main = CheckFile(JournalPath());
        const Check mirror = CheckFile(MirrorPath());
        ASSERT_EQ(main.Problem, "");
        ASSERT_EQ(mirror.Problem, "");
        // The journal commits first, so the mirror never holds more.
        for (int64_t id : mirror.Ids)
            ASSERT_TRUE(main.Ids.count(id)) << "mirror record " << id << " missing from the journal";
        ASSERT_GE(main.Ids.size(), lastCount) << "a stored certificate disappeared";
        lastCount = main.Ids.size();
    }
    EXPECT_GT(lastCount, size_t(Kills));  // saves completed between the kills
    // Some kills must land inside a transaction, or the test proves nothing;
    // how many depends on how busy the machine is.
    EXPECT_GT(interrupted, 0);
}

}  // namespace
}  // namespace journal::test
