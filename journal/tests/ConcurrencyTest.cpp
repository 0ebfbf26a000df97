// One journal object used from two threads, as the program does: the
// operator saves certificates from the window while a maintenance job (a
// move to the archive, a batch, a compaction) runs on a worker thread.
// Nothing of one lands inside the other's transaction, and nothing is lost.
#include "JournalTestSupport.h"

#include "journal/JournalMaintenance.h"
#include "journal/SQLiteDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

namespace journal::test {
namespace {

class ConcurrencyTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        Configure("CryptDB=1\r\nBackUp=1\r\n");
        db = OpenJournal();  // a new station: journal and mirror
        ASSERT_TRUE(db->MirrorActive());
        Prompts = TScriptedPrompts(true);
    }
    void Fill(const std::string& date, int count) {
        db->BeginBatch();
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(db->SaveRecord(*FullRecord(date, 5, 1, 1), false));
        db->EndBatch();
    }
    // Runs `job` on a worker thread and saves certificates of the 9th here
    // until it ends; the number saved.
    int SaveWhile(const std::function<void()>& job) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            job();
            done = true;
        });
        int saved = 0;
        // at least a few saves, however quick the job
        while (!done || saved < 3) {
            auto r = FullRecord("09.03.2017", 5, 1, 1);
            EXPECT_TRUE(db->SaveRecord(*r, false));
            ++saved;
        }
        worker.join();
        return saved;
    }
    int64_t OnDay(const std::string& date) { return db->ListRecords(date)->Count(); }
    std::unique_ptr<TVoktDataBase> db;
};

TEST_F(ConcurrencyTest, SavesDuringAMoveToTheArchive) {
    Fill("05.03.2017", 2500);
    TTransferResult moved;
    const int saved = SaveWhile([&] { moved = MoveToArchive(*db, {2017, 3, 5}, {2017, 3, 5}); });
    EXPECT_TRUE(moved.Done);
    EXPECT_EQ(moved.Moved, 2500);
    EXPECT_EQ(db->CountRecords(), saved);
    EXPECT_EQ(OnDay("09.03.2017"), saved);
    EXPECT_EQ(QueryValue(ArchivePath(), "SELECT COUNT(*) FROM VU45"), "2500");
    EXPECT_EQ(RecordsDigest(*db->Mirror()), RecordsDigest(*db->Main()));
    // The mirror took every step itself; it never had to catch up.
    EXPECT_EQ(BaseLog().find("Резервная копия журнала"), std::string::npos) << BaseLog();
}

TEST_F(ConcurrencyTest, SavesDuringABatchAndACompaction) {
    const int duringBatch = SaveWhile([&] { Fill("07.03.2017", 300); });
    const int duringVacuum = SaveWhile([&] { db->Vacuum(); });
    EXPECT_EQ(OnDay("07.03.2017"), 300);
    EXPECT_EQ(OnDay("09.03.2017"), duringBatch + duringVacuum);
    EXPECT_EQ(RecordsDigest(*db->Mirror()), RecordsDigest(*db->Main()));
}

}  // namespace
}  // namespace journal::test
