// Importing an old-format file into a real journal with its mirror.
#include <gtest/gtest.h>

#include <filesystem>

#include "JournalTestSupport.h"
#include "oldjournal/OldJournalImport.h"

namespace oldjournal {
namespace {

class OldJournalImportTest : public journal::test::JournalFixture {
protected:
    // An old file with `count` certificates of one day, made by our export.
    std::string OldFile(int count)
    {
        const std::string file = Home + "/old.mdb";
        // The records own the certificates and the second list only points at them, so both must
        // live until ToOldRows returns.
        std::vector<std::unique_ptr<journal::TVU45Proxy>> records;
        std::vector<const journal::TVU45Proxy*> pointers;
        for (int i = 0; i < count; ++i) {
            records.push_back(journal::test::FullRecord("16.12.2026", 30, 2, 0));
            // The certificates are otherwise built from the same arguments; the numbers 2000, 2001
            // and so on tell them apart.
            records.back()->SetFieldText("TrainNumber", std::to_string(2000 + i));
            pointers.push_back(records.back().get());
        }
        TOldVoktDataBase out(file);
        out.BeginWrite();
        TConverterDB converter;
        // ToOldRows hands over each converted row through this callback, which copies it into the
        // output's current fields and then inserts it. It must be set before the conversion
        // starts, and std::get throws if the item holds another kind.
        converter.OnConverted = [&](TConvertedItem item, bool) {
            out.Fields() = *std::get<const TOldFieldArray*>(item);
            out.InsertRow();
        };
        converter.ToOldRows(pointers);
        // Ends the writing before the path is given to a reader.
        out.EndWrite();
        return file;
    }
};

TEST_F(OldJournalImportTest, ASecondImportOfTheSameFileAddsNothing)
{
    auto db = OpenJournal();
    StartMirror(db);
    ASSERT_TRUE(db->MirrorActive());
    const std::string file = OldFile(3);

    int lastDone = 0, total = 0;
    const auto first = ImportOldJournal(*db, file, [&](int done, int all) { lastDone = done; total = all; });
    EXPECT_EQ(first.Rows, 3);
    EXPECT_EQ(first.Imported, 3);
    EXPECT_EQ(first.SkippedExisting, 0);
    // Progress must reach the last row, not stop one short.
    EXPECT_EQ(lastDone, 3);
    EXPECT_EQ(total, 3);

    const auto second = ImportOldJournal(*db, file);
    EXPECT_EQ(second.Imported, 0);
    EXPECT_EQ(second.SkippedExisting, 3);
    EXPECT_EQ(db->CountRecords(), 3);
    EXPECT_TRUE(db->MirrorActive());
    // Lets go of the journal before its mirror is queried directly.
    db.reset();
    EXPECT_EQ(journal::test::QueryValue(MirrorPath(), "SELECT count(*) FROM VU45"), "3");
}

TEST_F(OldJournalImportTest, AMissingFileIsAnErrorAndStaysMissing)
{
    auto db = OpenJournal();
    const std::string file = Home + "/nowhere.mdb";
    EXPECT_THROW(ImportOldJournal(*db, file), EOldJournalError);
    // A failed import must not create the file it looked for.
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(db->CountRecords(), 0);
}

}  // namespace
}  // namespace oldjournal
