// The journal and its mirror write through a log beside each file: what a
// power cut leaves there is folded in before the files are compared or
// copied, a closed journal is one plain file again, and a log left by a
// damaged journal is never replayed onto the copy that replaces it.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace journal::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const std::string Count = "SELECT COUNT(*) FROM VU45";

class WriteAheadLogTest : public JournalFixture {
protected:
    // The journal and mirror files with their logs as they are on disk now,
    // while the journal is open: what a power cut would leave.
    std::vector<std::pair<std::string, std::string>> Snapshot() {
        std::vector<std::pair<std::string, std::string>> files;
        for (const std::string& path : {JournalPath(), MirrorPath()})
            for (const std::string& name : {path, path + "-wal"})
                files.emplace_back(name, ReadWholeFile(name));
        return files;
    }
    void PutBack(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [name, data] : files)
            WriteWholeFile(name, data);
        for (const std::string& path : {JournalPath(), MirrorPath()})
            fs::remove(path + "-shm");
    }
};

TEST_F(WriteAheadLogTest, ClosedJournalAndMirrorAreOnePlainFileEach) {
    auto db = OpenJournal();
    StartMirror(db);
    ASSERT_TRUE(db->SaveRecord(*FullRecord("05.03.2017"), false));
    EXPECT_TRUE(fs::exists(JournalPath() + "-wal"));
    db.reset();
    for (const std::string& path : {JournalPath(), MirrorPath()}) {
        EXPECT_FALSE(fs::exists(path + "-wal")) << path;
        EXPECT_EQ(QueryValue(path, Count), "1") << path;
    }
}

TEST_F(WriteAheadLogTest, CommitsLeftInTheLogsByAPowerCutCompareEqual) {
    auto db = OpenJournal();
    StartMirror(db);
    ASSERT_TRUE(db->SaveRecord(*FullRecord("05.03.2017"), false));
    // The mirror's log happened to be folded, the journal's not: the files
    // differ while their contents do not.
    db->Mirror()->Query("PRAGMA wal_checkpoint(TRUNCATE)");
    const auto atPowerCut = Snapshot();
    db.reset();
    PutBack(atPowerCut);
    ASSERT_GT(fs::file_size(JournalPath() + "-wal"), 0u);  // the save is in the log alone
    Prompts = TScriptedPrompts();
    db = OpenJournal();
    EXPECT_THAT(Prompts.Questions, IsEmpty());  // no checksum question
    EXPECT_TRUE(db->MirrorActive());
    EXPECT_EQ(db->CountRecords(), 1);
}

TEST_F(WriteAheadLogTest, LogOfADamagedJournalIsNotReplayedOntoItsRestoredCopy) {
    auto db = OpenJournal();
    StartMirror(db);
    ASSERT_TRUE(db->SaveRecord(*FullRecord("05.03.2017"), false));
    db.reset();
    // A later save that reached only the journal's log, then a journal
    // whose first page is gone.
    Configure("");
    db = OpenJournal();
    ASSERT_TRUE(db->SaveRecord(*FullRecord("06.03.2017"), false));
    const std::string log = ReadWholeFile(JournalPath() + "-wal");
    db.reset();
    std::string damaged = ReadWholeFile(JournalPath());
    std::fill(damaged.begin(), damaged.begin() + 1024, '\0');
    WriteWholeFile(JournalPath(), damaged);
    WriteWholeFile(JournalPath() + "-wal", log);
    fs::remove(JournalPath() + "-shm");

    Configure("BackUp=1\r\n");
    Prompts = TScriptedPrompts(true);
    db = OpenJournal();
    EXPECT_EQ(db->CountRecords(), 1);
    EXPECT_TRUE(db->CheckIntegrity(db->Main()));
    EXPECT_EQ(*db->ListDates(), std::vector<std::string>{"05.03.2017"});
}

}  // namespace
}  // namespace journal::test
