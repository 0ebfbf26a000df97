// Moving to the archive and back, compaction, the backup switch.
#include "JournalTestSupport.h"

#include "journal/JournalMaintenance.h"
#include "journal/SQLiteDatabase.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <functional>

namespace journal::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TDate Day(int d) { return TDate{2017, 3, d}; }

class MaintenanceTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
        Prompts = TScriptedPrompts(true);
    }
    // `count` certificates of 0N.03.2017, saved in one batch.
    void Fill(int day, int count, int comments = 0) {
        db->BeginBatch();
        for (int i = 0; i < count; ++i) {
            auto r = FullRecord(ShownDate(Day(day)), 5, 1, comments);
            ASSERT_TRUE(db->SaveRecord(*r, false));
        }
        db->EndBatch();
    }
    int64_t ArchiveCount() {
        return std::stoll(QueryValue(ArchivePath(), "SELECT COUNT(*) FROM VU45"));
    }
    std::unique_ptr<TVoktDataBase> db;
};

TEST_F(MaintenanceTest, MovesAPeriodInPagesAndDeletesItAfterwards) {
    Fill(5, 2500);
    Fill(6, 3);
    const auto result = MoveToArchive(*db, Day(1), Day(5));
    EXPECT_TRUE(result.Done);
    EXPECT_EQ(result.Moved, 2500);
    EXPECT_EQ(db->CountRecords(), 3);
    EXPECT_EQ(ArchiveCount(), 2500);
    EXPECT_EQ(QueryValue(ArchivePath(), "SELECT COUNT(*) FROM VU45PressTable"), "2500");
    EXPECT_THAT(Prompts.ProgressTexts, ElementsAre("Удаление данных...", "Сжатие базы..."));
    EXPECT_THAT(Prompts.ProgressTotals, ElementsAre(2500u));
    EXPECT_EQ(Prompts.LastPosition, 2500u);
    EXPECT_EQ(db->Main()->Query("SELECT COUNT(*) FROM VU45PressTable")->AsInteger(0), 3);  // by cascade
    EXPECT_EQ(db->Main()->Query("SELECT COUNT(*) FROM sqlite_master WHERE name = 'Transfer'")->AsInteger(0), 0);
}

// Prompts that do something to the journal once the progress reaches a
// position: the failures a user meets half-way through a move.
class TInterruptingPrompts : public TScriptedPrompts {
public:
    TInterruptingPrompts() : TScriptedPrompts(true) {}
    void ProgressPosition(uint64_t position) override {
        TScriptedPrompts::ProgressPosition(position);
        if (position == At && Action)
            Action();
    }
    uint64_t At = 0;
    std::function<void()> Action;
};

// A page of records that cannot be read ends the move with nothing in the
// archive: the part already copied is not committed, so a later move does
// not put it there twice.
TEST_F(MaintenanceTest, PageThatCannotBeReadLeavesNothingInTheArchive) {
    Fill(5, 1500);
    db.reset();
    TInterruptingPrompts prompts;
    TVoktDataBase journal("Journal.db3", Settings, prompts);
    journal.PasswordCost = MinimumCost();
    journal.OpenJournal();
    prompts.At = 1000;  // the first page is in the archive's batch
    prompts.Action = [&] { journal.Main()->Execute("DROP VIEW Transfer"); };
    const auto failed = MoveToArchive(journal, Day(5), Day(5));
    EXPECT_FALSE(failed.Done);
    EXPECT_THAT(prompts.Errors, ElementsAre("Не удалось прочитать данные для переноса."));
    EXPECT_EQ(journal.CountRecords(), 1500);
    EXPECT_EQ(ArchiveCount(), 0);

    prompts.Action = nullptr;
    const auto again = MoveToArchive(journal, Day(5), Day(5));
    EXPECT_TRUE(again.Done);
    EXPECT_EQ(ArchiveCount(), 1500);  // each record once
    EXPECT_EQ(journal.CountRecords(), 0);
}

TEST_F(MaintenanceTest, NothingToMove) {
    MoveToArchive(*db, Day(1), Day(5));
    EXPECT_THAT(Prompts.Infos, ElementsAre("Отсутствуют данные для переноса в ахив."));
    Fill(6, 1);
    MoveToArchive(*db, Day(1), Day(5));  // a period without records
    EXPECT_FALSE(std::filesystem::exists(ArchivePath()));
    MoveToArchive(*db, Day(6), Day(5));
    EXPECT_THAT(Prompts.Errors, ElementsAre("Не корректный диапазон дат."));
    Prompts.Script({false});
    MoveToArchive(*db, Day(6), Day(6));
    EXPECT_EQ(db->CountRecords(), 1);
}

TEST_F(MaintenanceTest, ArchiveThatRefusesARecordLeavesTheJournalWhole) {
    Fill(5, 10);
    {
        auto archive = MakeJournal("Arhive.db3");
        archive->OpenArchive();
        archive->Main()->Execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON VU45 WHEN (SELECT COUNT(*) FROM VU45) >= 4 "
            "BEGIN SELECT RAISE(ABORT, 'архив полон'); END");
    }
    const auto result = MoveToArchive(*db, Day(5), Day(5));
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(db->CountRecords(), 10);
    EXPECT_EQ(ArchiveCount(), 0);
    ASSERT_EQ(Prompts.Errors.size(), 1u);
    EXPECT_EQ(Prompts.ProgressEnds, 1);
}

TEST_F(MaintenanceTest, StaleViewIsReplacedNotReused) {
    Fill(5, 2);
    Fill(6, 3);
    db->Main()->Execute("CREATE VIEW Transfer AS SELECT * FROM VU45 WHERE DatePresentTrain = '2017-03-05'");
    MoveToArchive(*db, Day(6), Day(6));
    EXPECT_EQ(ArchiveCount(), 3);
    EXPECT_EQ(*db->ListDates(), std::vector<std::string>{"05.03.2017"});
}

TEST_F(MaintenanceTest, RestoreBringsBackHistoryAndMarksIntoJournalAndMirror) {
    Fill(5, 2, 1);
    Fill(6, 1, 1);
    // history and a soft deletion on a record of the 5th
    auto list = db->ListRecords("05.03.2017");
    TVU45Proxy& r = *list->Item(0);
    db->LoadDetails(r);
    r.Comments.Item(0)->SetText("исправлено");
    ASSERT_TRUE(db->UpdateRecord(r));
    db->MarkDeleted(*list->Item(1));
    ASSERT_TRUE(MoveToArchive(*db, Day(5), Day(6)).Done);
    EXPECT_EQ(db->CountRecords(), 0);
    EXPECT_EQ(QueryValue(ArchivePath(), "SELECT COUNT(*) FROM Comments"), "4");

    ASSERT_TRUE(SwitchBackUp(*db, true));
    auto dates = ArchiveDates(*db);
    ASSERT_TRUE(dates);
    EXPECT_THAT(*dates, ElementsAre("06.03.2017", "05.03.2017"));
    const auto result = RestoreFromArchive(*db, {"05.03.2017"});
    EXPECT_TRUE(result.Done);
    EXPECT_EQ(result.Moved, 2);
    EXPECT_EQ(db->CountRecords(), 2);
    EXPECT_EQ(ArchiveCount(), 1);
    EXPECT_EQ(db->ListRecords("05.03.2017")->Count(), 1);  // the deleted one stays deleted
    auto history = db->Main()->Query(
        "SELECT n.Comment FROM Comments n JOIN Comments o ON n.RefCommentID = o.CommentID "
        "WHERE o.DateModify IS NOT NULL");
    ASSERT_EQ(history->RowCount(), 1);  // the chain points at the restored old row
    EXPECT_EQ(history->AsText(0), "исправлено");
    // The mirror holds the same rows under the same ids, so a later restore
    // from it keeps the records that came back from the archive.
    for (const char* sql : {"SELECT group_concat(ID || ':' || Deleted) FROM (SELECT ID, Deleted FROM VU45 ORDER BY ID)",
                            "SELECT group_concat(CommentID || ':' || ifnull(RefCommentID, '-')) FROM "
                            "(SELECT CommentID, RefCommentID FROM Comments ORDER BY CommentID)",
                            "SELECT COUNT(*) FROM VU45PressTable"})
        EXPECT_EQ(QueryValue(MirrorPath(), sql), QueryValue(JournalPath(), sql)) << sql;
}

TEST_F(MaintenanceTest, RestoreRefusals) {
    RestoreFromArchive(*db, {"05.03.2017"});
    EXPECT_THAT(Prompts.Errors, ElementsAre("Не удалось найти файл архива."));
    EXPECT_FALSE(ArchiveDates(*db));
    Fill(5, 1);
    MoveToArchive(*db, Day(5), Day(5));
    Prompts = TScriptedPrompts(true);
    RestoreFromArchive(*db, {});
    RestoreFromArchive(*db, {"07.03.2017"});
    EXPECT_THAT(Prompts.Errors, ElementsAre("Не выбрана не одна дата."));
    EXPECT_THAT(Prompts.Infos, ElementsAre("Нет данных для восстановления."));
    EXPECT_EQ(ArchiveCount(), 1);
}

TEST_F(MaintenanceTest, BackupSwitch) {
    Fill(5, 2);
    EXPECT_TRUE(SwitchBackUp(*db, true));
    EXPECT_TRUE(db->MirrorActive());
    EXPECT_THAT(ConfigText(), HasSubstr("BackUp=1"));
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT COUNT(*) FROM VU45"), "2");
    Fill(6, 1);
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT COUNT(*) FROM VU45"), "3");
    EXPECT_FALSE(SwitchBackUp(*db, false));
    EXPECT_FALSE(std::filesystem::exists(MirrorPath()));
    EXPECT_EQ(db->Mirror(), nullptr);
    EXPECT_THAT(ConfigText(), HasSubstr("BackUp=0"));
}

TEST_F(MaintenanceTest, CompactKeepsEverything) {
    Fill(5, 20);
    CompactJournal(*db);
    EXPECT_THAT(Prompts.Infos, ElementsAre("Операция выполнена."));
    EXPECT_EQ(db->CountRecords(), 20);
}

// The journal frees a moved record's blob pages from its page map instead of
// reading each page: a new journal keeps one from the start, an older one
// (and its mirror) from its first compaction; the archive, where records
// stay, keeps none.
TEST_F(MaintenanceTest, JournalAndMirrorKeepAPageMapTheArchiveNone) {
    auto pageMap = [](TSQLiteDatabase& d) { return d.Query("PRAGMA auto_vacuum")->AsInteger(0); };
    ASSERT_TRUE(SwitchBackUp(*db, true));
    ASSERT_NE(db->Mirror(), nullptr);
    EXPECT_EQ(pageMap(*db->Main()), 2);
    EXPECT_EQ(pageMap(*db->Mirror()), 2);
    for (TSQLiteDatabase* d : {db->Main(), db->Mirror()}) {  // as journals made before
        d->Execute("PRAGMA auto_vacuum = NONE");
        d->Execute("VACUUM");
    }
    ASSERT_EQ(pageMap(*db->Main()), 0);
    Fill(5, 1200);
    Fill(6, 2);
    ASSERT_TRUE(MoveToArchive(*db, Day(1), Day(5)).Done);
    EXPECT_EQ(pageMap(*db->Main()), 2);
    EXPECT_EQ(pageMap(*db->Mirror()), 2);
    EXPECT_EQ(QueryValue(ArchivePath(), "PRAGMA auto_vacuum"), "0");
    EXPECT_EQ(db->CountRecords(), 2);
    EXPECT_EQ(QueryValue(MirrorPath(), "SELECT COUNT(*) FROM VU45"), "2");
    EXPECT_EQ(db->Main()->Query("PRAGMA integrity_check")->AsText(0), "ok");
    EXPECT_EQ(db->Mirror()->Query("PRAGMA integrity_check")->AsText(0), "ok");
}

TEST_F(MaintenanceTest, ReadOnlyArchiveFolderFailsWithAMessageAndKeepsTheJournal) {
    Fill(5, 3);
    std::filesystem::create_directories(Home + "/ro");
    std::filesystem::permissions(Home + "/ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    Configure("ArhiveDB=ro\\Arhive.db3\r\n");
    Prompts = TScriptedPrompts(true);
    const auto result = MoveToArchive(*db, Day(5), Day(5));
    std::filesystem::permissions(Home + "/ro", std::filesystem::perms::owner_all);
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    EXPECT_FALSE(result.Done);
    EXPECT_EQ(Prompts.Errors.size(), 1u);
    EXPECT_EQ(db->CountRecords(), 3);
}

}  // namespace
}  // namespace journal::test
