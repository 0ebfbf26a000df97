// Certificates in a real journal and its mirror.
#include "JournalTestSupport.h"

#include "journal/SQLiteDatabase.h"

#include "platform/FileCopy.h"

#include <gmock/gmock.h>

#include <filesystem>

namespace journal::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class RecordsTest : public JournalFixture {
protected:
    void SetUp() override {
        JournalFixture::SetUp();
        db = OpenJournal();
    }
    int64_t Count(TSQLiteDatabase* on, const std::string& table) {
        return on->Query("SELECT COUNT(*) FROM " + table)->AsInteger(0);
    }
    // Row counts of the three tables in one string: 1/3/2/ stands for one certificate, three press
    // table rows and two comments. Equal strings prove equal counts, not equal contents, and
    // soft-deleted rows are counted too.
    std::string Everything(TSQLiteDatabase* on) {
        std::string all;
        for (const char* table : {"VU45", "VU45PressTable", "Comments"})
            all += std::to_string(Count(on, table)) + "/";
        return all;
    }
    std::unique_ptr<TVoktDataBase> db;
};

// The numbers given to FullRecord are samples, press table rows and comments, here 30, 4 and 2,
// and the counts below have to match them.
TEST_F(RecordsTest, SavedRecordLoadsBackWhole) {
    auto saved = FullRecord("05.03.2017", 30, 4, 2);
    saved->SetFieldText("MiddleVagon6", "шестой");
    ASSERT_TRUE(db->SaveRecord(*saved, false));
    EXPECT_GT(saved->ID, 0);
    EXPECT_GT(saved->Comments.Item(0)->ID, 0);  // comments take their row ids

    auto list = db->ListRecords("05.03.2017");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->Count(), 1);
    TVU45Proxy& loaded = *list->Item(0);
    EXPECT_FALSE(loaded.DetailsLoaded);
    EXPECT_EQ(loaded.FieldText("TimeBeginWork"), "08:10");
    EXPECT_EQ(loaded.FieldText("MiddleVagon6"), "");  // not in the summary
    db->LoadDetails(loaded);
    ASSERT_TRUE(loaded.DetailsLoaded);
    for (int i = 0; i < VU45FieldCount; ++i)
        EXPECT_EQ(loaded.GetField(i).Value, saved->GetField(i).Value) << saved->GetField(i).Name;
    ASSERT_EQ(loaded.SampleCount(), 30);
    EXPECT_EQ(loaded.Sample(7).Label, "метка");
    EXPECT_NEAR(loaded.Sample(29).Pressure, 5.29, 1e-9);
    EXPECT_EQ(loaded.BlockSeries(0)->size(), 3u);
    ASSERT_EQ(loaded.TableRowCount(), 4);
    EXPECT_EQ(loaded.TableRow(1)->PressOs, "4,5");
    EXPECT_FALSE(loaded.TableChanged);
    ASSERT_EQ(loaded.Comments.Count(), 2);
    EXPECT_EQ(loaded.Comments.Item(1)->Text, "Замечание 2");
    // the blob is text with a decimal comma
    EXPECT_THAT(QueryValue(JournalPath(), "SELECT CAST(Data AS TEXT) FROM VU45"), ::testing::StartsWith("0*0,00*5,00*7,90*0,00*метка;1*0,02*"));
}

TEST_F(RecordsTest, EmptyListsLeaveBlobsNull) {
    auto r = FullRecord("05.03.2017", 0, 0, 0);
    ASSERT_TRUE(db->SaveRecord(*r, false));
    // The expression gives 1 only when all three columns are NULL. A zero-length blob is not NULL
    // in SQLite and would give 0.
    EXPECT_EQ(db->Main()->Query("SELECT Data IS NULL AND MiHead IS NULL AND MiEnd IS NULL FROM VU45")->AsInteger(0), 1);
    TVU45Proxy loaded(r->ID);
    db->LoadDetails(loaded);
    EXPECT_TRUE(loaded.DetailsLoaded);
    EXPECT_EQ(loaded.SampleCount(), 0);
}

TEST_F(RecordsTest, GarbageInStoredBlobsLoadsWithDefaults) {
    auto r = FullRecord("05.03.2017", 2, 0, 0);
    ASSERT_TRUE(db->SaveRecord(*r, false));
    // Written straight to the table, past the code that encodes a record. The semicolon splits
    // Data into two samples, x*y and two bytes that are not valid UTF-8, so the count below is 2
    // although neither holds a number.
    db->Main()->ExecuteWith("UPDATE VU45 SET Data = ?, MiHead = ? WHERE ID = ?",
                            {TBlob{'x', '*', 'y', ';', 0xff, 0xfe}, TBlob{'a', '*', 'b'}, r->ID});
    TVU45Proxy loaded(r->ID);
    db->LoadDetails(loaded);
    ASSERT_TRUE(loaded.DetailsLoaded);
    ASSERT_EQ(loaded.SampleCount(), 2);
    // Neither x nor y is a number, so code and time fall back to -1, while the unreadable pressure
    // in MiHead falls back to 0.
    EXPECT_EQ(loaded.Sample(0).Code, -1);
    EXPECT_DOUBLE_EQ(loaded.Sample(0).Time, -1);
    EXPECT_DOUBLE_EQ(loaded.BlockSeries(0)->at(0).Pressure, 0);
}

TEST_F(RecordsTest, DatesListsAndSoftDeletion) {
    for (const char* date : {"05.03.2017", "06.03.2017", "06.03.2017"}) {
        auto r = FullRecord(date, 0, 0, 0);
        ASSERT_TRUE(db->SaveRecord(*r, false));
    }
    auto late = FullRecord("06.03.2017", 0, 0, 0);
    late->SetFieldText("TimeBeginWork", "23:00");
    ASSERT_TRUE(db->SaveRecord(*late, false));
    EXPECT_THAT(*db->ListDates(), ElementsAre("06.03.2017", "05.03.2017"));
    auto list = db->ListRecords("06.03.2017");
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Item(0)->ID, late->ID);  // newest start first

    auto undated = FullRecord("06.03.2017", 0, 0, 0);
    undated->SetFieldText("DatePresentTrain", "");
    ASSERT_TRUE(db->SaveRecord(*undated, false));
    EXPECT_THAT(*db->ListDates(), ElementsAre("06.03.2017", "05.03.2017", ""));
    db->MarkDeleted(*undated);

    // A day whose certificates are all deleted has nothing to show.
    auto first = db->ListRecords("05.03.2017");
    db->MarkDeleted(*first->Item(0));
    EXPECT_THAT(*db->ListDates(), ElementsAre("06.03.2017"));
    EXPECT_EQ(db->ListRecords("05.03.2017")->Count(), 0);
    // One certificate of 05.03, three of 06.03 and the undated one make 5, two of them deleted by
    // now.
    EXPECT_EQ(db->CountRecords(), 5);  // deleted records count

    // loading a record deleted meanwhile leaves the summary as it was
    TVU45Proxy& summary = *first->Item(0);
    db->LoadDetails(summary);
    EXPECT_FALSE(summary.DetailsLoaded);
    EXPECT_EQ(summary.FieldText("DatePresentTrain"), "05.03.2017");

    // A date that does not exist gives a null list, whereas a real day with nothing to show gave
    // an empty one above. Callers have to check for null before using the list.
    EXPECT_EQ(db->ListRecords("31.02.2017"), nullptr);
    TDateRange range;
    ASSERT_TRUE(db->DateRange(range));
    // The only certificate of 05.03.2017 is deleted, yet the range still starts there: deleted
    // records take part in it, and the row without a date does not upset it.
    EXPECT_EQ(ShownDate(range.First), "05.03.2017");
    EXPECT_EQ(ShownDate(range.Last), "06.03.2017");
}

TEST_F(RecordsTest, DateRangeOfAnEmptyJournalFails) {
    TDateRange range;
    EXPECT_FALSE(db->DateRange(range));
    EXPECT_EQ(db->CountRecords(), 0);
}

TEST_F(RecordsTest, StoredDateThatDoesNotParse) {
    auto r = FullRecord("05.03.2017", 0, 0, 0);
    r->SetStoredValue("DatePresentTrain", std::string("05/03/17"));
    ASSERT_TRUE(db->SaveRecord(*r, false));
    EXPECT_THAT(*db->ListDates(), ElementsAre("05/03/17"));  // shown as stored
    TDateRange range;
    EXPECT_FALSE(db->DateRange(range));
    EXPECT_THAT(BaseLog(), HasSubstr("[DateRange] - "));
    TVU45Proxy loaded(r->ID);
    db->LoadDetails(loaded);
    EXPECT_EQ(loaded.FieldText("DatePresentTrain"), "05/03/17");
}

// Covers what a single UpdateRecord does with comments in four states: edited, cleared, added and
// untouched. The record starts with 1 table row and 3 comments, and the update has to leave 2 and
// 5 rows in each database.
TEST_F(RecordsTest, UpdateWritesChangesAndCommentHistory) {
    StartMirror(db);
    auto saved = FullRecord("05.03.2017", 0, 1, 3);
    ASSERT_TRUE(db->SaveRecord(*saved, false));
    auto list = db->ListRecords("05.03.2017");
    TVU45Proxy& r = *list->Item(0);
    db->LoadDetails(r);
    r.SetFieldText("TrainNumber", "");       // cleared: NULL
    r.SetFieldText("PressureEnd", "4,5");
    r.AddTableRow("7,0", "2", "14");
    TComment* edited = r.Comments.Item(0);
    // Taken before the update, because the edit is stored as a new row that points back to this
    // one through RefCommentID.
    const int64_t oldId = edited->ID;
    edited->SetText("правка 1");
    edited->SetText("правка 2");             // twice before saving: one new row
    r.Comments.Item(1)->SetText("");         // cleared: deleted
    auto added = std::make_unique<TComment>();
    added->Text = "новое";
    r.Comments.Add(std::move(added));
    ASSERT_TRUE(db->UpdateRecord(r));

    for (TSQLiteDatabase* on : {db->Main(), db->Mirror()}) {
        auto row = on->QueryWith("SELECT TrainNumber IS NULL, PressureEnd FROM VU45 WHERE ID = ?", {r.ID});
        EXPECT_EQ(row->AsInteger(0), 1);
        EXPECT_EQ(row->AsText(1), "4,5");
        EXPECT_EQ(Count(on, "VU45PressTable"), 2);
        auto chain = on->QueryWith("SELECT Comment FROM Comments WHERE RefCommentID = ?", {oldId});
        ASSERT_EQ(chain->RowCount(), 1);
        EXPECT_EQ(chain->AsText(0), "правка 2");
        EXPECT_EQ(on->QueryWith("SELECT DateModify IS NOT NULL FROM Comments WHERE CommentID = ?", {oldId})->AsInteger(0), 1);
        // Three saved rows, a successor for the edited comment and a row for the new one make 5.
        // The cleared comment keeps its row and is only left out when the record is loaded.
        EXPECT_EQ(Count(on, "Comments"), 5);
    }
    EXPECT_EQ(Everything(db->Main()), Everything(db->Mirror()));
    EXPECT_EQ(r.Comments.Count(), 3);
    EXPECT_FALSE(r.TableChanged);

    TVU45Proxy reloaded(r.ID);
    db->LoadDetails(reloaded);
    std::vector<std::string> texts;
    for (int i = 0; i < reloaded.Comments.Count(); ++i)
        texts.push_back(reloaded.Comments.Item(i)->Text);
    EXPECT_THAT(texts, ElementsAre("Замечание 3", "правка 2", "новое"));
    // a second update with nothing changed writes no comment again
    ASSERT_TRUE(db->UpdateRecord(r));
    EXPECT_EQ(Count(db->Main(), "Comments"), 5);
}

// Refuses each new press table row. RAISE(ABORT) undoes just the failing statement and leaves the
// transaction open, so rows written before it stay until the code under test rolls back. A
// certificate without table rows would not set it off.
const char* const RefuseTableRows =
    "CREATE TRIGGER refuse BEFORE INSERT ON VU45PressTable BEGIN SELECT RAISE(ABORT, 'отказ'); END";

TEST_F(RecordsTest, FailedSaveChangesNeitherJournalNorMirror) {
    StartMirror(db);
    auto kept = FullRecord("05.03.2017");
    ASSERT_TRUE(db->SaveRecord(*kept, false));
    db->Main()->Execute(RefuseTableRows);
    const std::string mainBefore = Everything(db->Main());
    const std::string mirrorBefore = Everything(db->Mirror());
    auto r = FullRecord("05.03.2017");
    EXPECT_FALSE(db->SaveRecord(*r, false));
    // The record must still look unsaved, because an ID from the undone insert would point at no
    // row.
    EXPECT_EQ(r->ID, -1);
    EXPECT_EQ(Everything(db->Main()), mainBefore);
    EXPECT_EQ(Everything(db->Mirror()), mirrorBefore);
    EXPECT_THAT(BaseLog(), HasSubstr("отказ"));
    db->Main()->Execute("DROP TRIGGER refuse");
    auto after = FullRecord("05.03.2017");
    EXPECT_TRUE(db->SaveRecord(*after, false));
    EXPECT_EQ(RecordsDigest(*db->Mirror()), RecordsDigest(*db->Main()));
}

// The mirror is the second copy: a mirror that refuses does not turn a
// stored certificate into a failed save (the operator would save it twice).
// The failure is logged, and the mirror gets what it missed: at the next
// write, or at the next start when it still refuses until then (the
// certificates copied whole into a keyed mirror; a plain one, compared with
// the journal byte for byte at each start, copied again from the journal).
class MirrorBehindTest : public RecordsTest, public ::testing::WithParamInterface<const char*> {};

// Runs once with plain and once with keyed files. Only the mirror is made to refuse, first across
// a restart and then within one run, since catching up begins at a different point in each.
TEST_P(MirrorBehindTest, MirrorThatFailsDoesNotFailTheSaveAndCatchesUp) {
    if (GetParam()[0]) {
        // The journal from SetUp has no key, so it is closed and removed before the settings ask
        // for one.
        db.reset();
        std::filesystem::remove(JournalPath());
        Configure(std::string(GetParam()) + "BackUp=1\r\n");
        db = OpenJournal();  // a new keyed station: journal and mirror made at once
    } else {
        StartMirror(db);
    }
    const std::string key = Settings.CryptDB ? Settings.CryptKey : "";
    ASSERT_TRUE(db->MirrorActive());
    db->Mirror()->Execute(RefuseTableRows);
    auto first = FullRecord("05.03.2017");
    EXPECT_TRUE(db->SaveRecord(*first, false));
    EXPECT_GT(first->ID, 0);
    EXPECT_TRUE(db->MirrorBehind());
    EXPECT_THAT(BaseLog(), HasSubstr("отказ"));
    EXPECT_EQ(Everything(db->Main()), "1/3/2/");
    EXPECT_EQ(Everything(db->Mirror()), "0/0/0/");
    // Still refusing: the update is the journal's alone, and noted.
    auto list = db->ListRecords("05.03.2017");
    TVU45Proxy& loaded = *list->Item(0);
    db->LoadDetails(loaded);
    loaded.SetFieldText("TrainNumber", "2002");
    // The new row gives the trigger something to refuse; a changed field alone inserts nothing
    // into this table.
    loaded.AddTableRow("4,5", "11", "36");
    EXPECT_TRUE(db->UpdateRecord(loaded));
    EXPECT_TRUE(db->MirrorBehind());

    // Destroying the object drops what it remembered about the mirror, so the next start has to
    // find the difference from the files.
    db.reset();
    ExecuteOn(MirrorPath(), "DROP TRIGGER refuse", key);
    Prompts = TScriptedPrompts();
    db = OpenJournal();
    EXPECT_TRUE(Prompts.Questions.empty());
    ASSERT_TRUE(db->MirrorActive());
    EXPECT_EQ(RecordsDigest(*db->Mirror()), RecordsDigest(*db->Main()));

    // In the same run: the next write brings the mirror in step first.
    db->Mirror()->Execute(RefuseTableRows);
    auto second = FullRecord("06.03.2017");
    EXPECT_TRUE(db->SaveRecord(*second, false));
    EXPECT_TRUE(db->MirrorBehind());
    db->Mirror()->Execute("DROP TRIGGER refuse");
    // This write concerns an older certificate, so the second one can reach the mirror only by
    // catching up.
    db->MarkDeleted(*first);
    EXPECT_FALSE(db->MirrorBehind());
    EXPECT_EQ(RecordsDigest(*db->Mirror()), RecordsDigest(*db->Main()));
}

INSTANTIATE_TEST_SUITE_P(Keys, MirrorBehindTest, ::testing::Values("", "CryptDB=1\r\n"),
                         [](const auto& info) { return std::string(info.param[0] ? "Keyed" : "Plain"); });

TEST_F(RecordsTest, MirrorIsWrittenExactlyWhenItShouldBe) {
    StartMirror(db);
    auto normal = FullRecord("05.03.2017");
    ASSERT_TRUE(db->SaveRecord(*normal, false));
    auto transfer = FullRecord("05.03.2017");  // back from the archive: mirrored too
    ASSERT_TRUE(db->SaveRecord(*transfer, true));
    EXPECT_EQ(Count(db->Mirror(), "VU45"), 2);
    EXPECT_EQ(Count(db->Main(), "VU45"), 2);
    // Mirror rows carry the journal's ids, so later updates by id meet the same row.
    auto next = FullRecord("05.03.2017");
    next->SetFieldText("TrainNumber", "следующий");
    ASSERT_TRUE(db->SaveRecord(*next, false));
    EXPECT_EQ(db->Mirror()->QueryWith("SELECT TrainNumber FROM VU45 WHERE ID = ?", {next->ID})->AsText(0), "следующий");
    db->MarkDeleted(*next);
    EXPECT_EQ(db->Mirror()->QueryWith("SELECT Deleted FROM VU45 WHERE ID = ?", {next->ID})->AsText(0), "1");

    // The setting counts at the moment of the save: the mirror stays open but gets no row, so it
    // keeps its 3 certificates while the journal has 4.
    Settings.BackUp = false;
    auto off = FullRecord("05.03.2017");
    ASSERT_TRUE(db->SaveRecord(*off, false));
    EXPECT_EQ(Count(db->Mirror(), "VU45"), 3);
}

TEST_F(RecordsTest, FailureInsideABatchEndsIt) {
    db->BeginBatch();
    auto good = FullRecord("05.03.2017");
    EXPECT_TRUE(db->SaveRecord(*good, false));
    // A trigger made inside the batch belongs to the batch's transaction and disappears when that
    // is rolled back.
    db->Main()->Execute("CREATE TEMP TRIGGER refuse BEFORE INSERT ON VU45PressTable BEGIN SELECT RAISE(ABORT, 'нет'); END");
    auto bad = FullRecord("05.03.2017");
    EXPECT_FALSE(db->SaveRecord(*bad, false));
    // (the trigger went with the rollback, which ended the batch's transaction)
    auto later = FullRecord("05.03.2017");
    // Nothing refuses this record any more, but the batch is already lost, and accepting it would
    // store one certificate of a failed batch.
    EXPECT_FALSE(db->SaveRecord(*later, false));  // not committed on its own
    // The exception tells the caller that nothing was kept, the good certificate included. The
    // batch is over all the same, so a new one could begin.
    EXPECT_THROW(db->EndBatch(), ESQLiteException);
    EXPECT_EQ(db->CountRecords(), 0);
    EXPECT_FALSE(db->InBatch());
}

TEST_F(RecordsTest, BatchCommitsEverything) {
    db->BeginBatch();
    for (int i = 0; i < 5; ++i) {
        auto r = FullRecord("05.03.2017");
        ASSERT_TRUE(db->SaveRecord(*r, false));
    }
    db->EndBatch();
    EXPECT_EQ(db->CountRecords(), 5);
}

TEST_F(RecordsTest, FullOrReadOnlyJournalRefusesTheSaveAndKeepsWhatItHas) {
    auto kept = FullRecord("05.03.2017", 50);
    ASSERT_TRUE(db->SaveRecord(*kept, false));
    const int64_t pages = db->Main()->Query("PRAGMA page_count")->AsInteger(0);
    // The first limit lets the file grow by a single page, far too little for 5000 samples, so
    // SQLite reports 13 (full). The second forbids writing, which gives 8 (read-only).
    const std::pair<std::string, std::string> cases[] = {
        // a disk that fills up half-way through the certificate
        {"PRAGMA max_page_count = " + std::to_string(pages + 1), "Error [13]"},
        {"PRAGMA query_only = 1", "Error [8]"},
    };
    for (const auto& [limit, code] : cases) {
        SCOPED_TRACE(limit);
        db->Main()->Query(limit);  // the pragmas answer with a row
        auto big = FullRecord("05.03.2017", 5000, 25, 5);
        EXPECT_FALSE(db->SaveRecord(*big, false));
        EXPECT_THAT(BaseLog(), HasSubstr(code));
        // Both limits are lifted in each round, whichever was set, so the checks below and the
        // next round meet an unrestricted connection.
        db->Main()->Execute("PRAGMA query_only = 0");
        db->Main()->Query("PRAGMA max_page_count = 1073741823");
        EXPECT_EQ(db->CountRecords(), 1);
        TVU45Proxy loaded(kept->ID);
        db->LoadDetails(loaded);
        EXPECT_EQ(loaded.SampleCount(), 50);
        EXPECT_TRUE(db->Main()->Query("PRAGMA integrity_check")->AsText(0) == "ok");
    }
}

TEST_F(RecordsTest, UserTextReachesSqlOnlyAsParameters) {
    auto r = FullRecord("05.03.2017", 0, 1, 1);
    // Joined into a statement, this text would close the string and the value list and then drop
    // the table. It goes into a field and a comment because the two are stored in different
    // tables.
    const std::string hostile = "x'); DROP TABLE VU45; --";
    r->SetFieldText("TrainNumber", hostile);
    r->Comments.Item(0)->Text = hostile;
    ASSERT_TRUE(db->SaveRecord(*r, false));
    TVU45Proxy loaded(r->ID);
    db->LoadDetails(loaded);
    EXPECT_EQ(loaded.FieldText("TrainNumber"), hostile);
    EXPECT_EQ(loaded.Comments.Item(0)->Text, hostile);
}

}  // namespace
}  // namespace journal::test
