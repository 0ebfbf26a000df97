// Files from our Jet 4 writer, read back by mdbtools' own programs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OldJournalTestSupport.h"
#include "oldjournal/JetWriter.h"
#include "oldjournal/OldVoktTable.h"

namespace oldjournal {
namespace {

using testing::ExportTable;
using testing::Repeat;
using testing::kNullMark;
using testing::RunTool;

// The base makes a fresh folder before each test and removes it afterwards.
class JetWriterTest : public testing::TempFolderTest {};

// One value for each column except the key, which the writer numbers itself from 1. A value left
// at its default reads back as NULL.
std::vector<TJetValue> EmptyRow() { return std::vector<TJetValue>(VoktColumns().size()); }



TEST_F(JetWriterTest, EmptyTableHasTheKeyAndEveryColumnInOrderAndType)
{
    const std::string file = File("empty.mdb");
    TJetWriter(kVoktTable, kVoktKey, VoktColumns()).Save(file);

    const auto ver = RunTool({"mdb-ver", file});
    EXPECT_EQ(ver.exitCode, 0);
    EXPECT_EQ(ver.out, "JET4\n");

    const auto tables = RunTool({"mdb-tables", "-1", file});
    EXPECT_EQ(tables.exitCode, 0);
    EXPECT_EQ(tables.out, "VOKT\n");

    const auto schema = RunTool({"mdb-schema", "-T", "VOKT", file, "access"});
    ASSERT_EQ(schema.exitCode, 0);
    // Every column on its own line, in table order, with its type.
    std::vector<std::string> lines;
    // The column list starts at the key's line. The loop takes lines as long as they begin with a
    // tab, so it stops at the line that closes the table, and it cuts the tab off each one.
    std::size_t at = schema.out.find("\t[counter]");
    ASSERT_NE(at, std::string::npos) << schema.out;
    for (std::size_t end; (end = schema.out.find('\n', at)) != std::string::npos && schema.out[at] == '\t'; at = end + 1)
        lines.push_back(schema.out.substr(at + 1, end - at - 1));
    // The key is not in FieldConvertTable, hence one line more than its size, and field i is found
    // on line i + 1.
    ASSERT_EQ(lines.size(), FieldConvertTable().size() + 1) << schema.out;
    EXPECT_NE(lines[0].find("Long Integer"), std::string::npos) << lines[0];
    for (std::size_t i = 0; i < FieldConvertTable().size(); ++i) {
        const auto& f = FieldConvertTable()[i];
        const std::string& line = lines[i + 1];
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // line begins with the bracketed name.
        EXPECT_EQ(line.rfind("[" + f.oldName + "]", 0), 0u) << line;
        const char* type = f.type == TJetType::Text ? "Text (50)" : f.type == TJetType::Memo ? "Memo/Hyperlink" : "DateTime";
        EXPECT_NE(line.find(type), std::string::npos) << line;
    }

    // The key is the table's primary key.
    const auto keys = RunTool({"mdb-schema", "-T", "VOKT", file, "postgres"});
    EXPECT_NE(keys.out.find("PRIMARY KEY (\"counter\")"), std::string::npos) << keys.out;

    const auto rows = ExportTable(file, "VOKT");
    // An empty table still exports its header row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size(), FieldConvertTable().size() + 1);
}

TEST_F(JetWriterTest, EveryKindOfValueReadsBackWhole)
{
    struct Case {
        const char* column;
        TJetValue value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"MiddleWagon", std::string("12"), "12"},
        {"EndWagon", std::string(""), kNullMark},                      // mdbtools reads an empty text as NULL
        {"AllOs", TJetValue{}, kNullMark},
        {"LocoSeries", std::string("ВЛ80С"), "ВЛ80С"},                  // beyond one byte a character
        {"TrainNumber", std::string("2'0\"1"), "2'0\"1"},              // quotes are data
        {"OperatorName", Repeat("Я", 100), Repeat("Я", 100)},           // 50 characters, 100 bytes of UTF-8
        {"DateGetTrain", JetDateTime(2026, 12, 16), "2026-12-16 00:00:00"},
        {"TimeGetTrain", JetDateTime(1899, 12, 30, 14, 35), "1899-12-30 14:35:00"},
        {"DateBegine", JetDateTime(1999, 2, 28, 23, 59, 59), "1999-02-28 23:59:59"},
        {"bin_file", std::string(""), kNullMark},
        {"Log", std::string("коротко"), "коротко"},
        {"WagonList", Repeat("a", 3000), Repeat("a", 3000)},           // one long-value page
        {"empty", Repeat("бб", 3000), Repeat("бб", 3000)},              // wide text on one page
        {"pressureJ", Repeat("5,10 ", 150000 / 5), Repeat("5,10 ", 150000 / 5)},  // a 3-hour curve
        {"modeJ", Repeat("19*Ступень ", 20000), Repeat("19*Ступень ", 20000)},    // wide and chained
        {"HeadJ", TJetValue{}, kNullMark},
    };
    auto row = EmptyRow();
    // Values are placed by column name; the columns not listed stay NULL.
    for (const auto& c : cases) row[testing::OldColumn(c.column)] = c.value;
    TJetWriter writer(kVoktTable, kVoktKey, VoktColumns());
    writer.AddRow(row);
    // An empty row after a full one shows that no value carries over from the row before.
    writer.AddRow(EmptyRow());
    const std::string file = File("values.mdb");
    writer.Save(file);

    const auto rows = ExportTable(file, "VOKT");
    ASSERT_EQ(rows.size(), 3u);
    ASSERT_EQ(rows[1].size(), FieldConvertTable().size() + 1);
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[2][0], "2");
    for (const auto& c : cases) {
        // The export puts the key first, so every column sits one cell further right than in the
        // row given to AddRow.
        const std::size_t i = testing::OldColumn(c.column) + 1;
        EXPECT_EQ(rows[0][i], c.column);
        EXPECT_EQ(rows[1][i].size(), c.expected.size()) << c.column;
        // EXPECT_TRUE keeps a failure from printing both texts, which can be 150000 bytes long;
        // the size check above already gives a first hint.
        EXPECT_TRUE(rows[1][i] == c.expected) << c.column;
        EXPECT_EQ(rows[2][i], kNullMark) << c.column;
    }
}

TEST_F(JetWriterTest, ManyRowsSpreadOverManyDataPagesAllReadBack)
{
    // Enough rows that the data pages outgrow a map kept inside the definition's row.
    TJetWriter writer(kVoktTable, kVoktKey, VoktColumns());
    const int count = 4000;
    for (int r = 0; r < count; ++r) {
        // Row r gets the key r + 1 but carries r in its texts, so the row with key 3999 holds
        // 3998.
        auto row = EmptyRow();
        for (std::size_t c = 0; c < row.size(); ++c)
            if (VoktColumns()[c].type == TJetType::Text) row[c] = "значение " + std::to_string(r);
        row[testing::OldColumn("pressureJ")] = Repeat("7,90 ", 200);
        writer.AddRow(row);
    }
    const std::string file = File("many.mdb");
    writer.Save(file);

    const auto rows = ExportTable(file, "VOKT");
    // One more than the count, for the header row.
    ASSERT_EQ(rows.size(), std::size_t(count + 1));
    // A step of 397 samples eleven rows, from 0 to 3970; the check of the last key after the loop
    // covers the end of the table.
    for (int r = 0; r < count; r += 397) {
        EXPECT_EQ(rows[r + 1][0], std::to_string(r + 1));
        EXPECT_EQ(rows[r + 1][testing::OldColumn("Smena") + 1], "значение " + std::to_string(r));
        EXPECT_EQ(rows[r + 1][testing::OldColumn("pressureJ") + 1], Repeat("7,90 ", 200));
    }
    EXPECT_EQ(rows.back()[0], std::to_string(count));

    // mdbtools' own query engine finds rows by the key.
    const std::string sql = (m_dir / "query.sql").string();
    // The stream is a temporary that is closed at the end of this statement, so the query is on
    // disk before mdb-sql reads it.
    std::ofstream(sql) << "select counter, Smena from VOKT where counter = 3999\n";
    // The switches drop the header, the footer and the drawn table, which leaves plain cells
    // parted by tabs.
    const auto found = RunTool({"mdb-sql", "-HFP", "-i", sql, file});
    EXPECT_NE(found.out.find("3999\tзначение 3998"), std::string::npos) << found.out;
}

TEST_F(JetWriterTest, ValuesThatDoNotFitAreRefusedBeforeAnythingIsWritten)
{
    struct Case {
        const char* what;
        std::vector<TJetValue> row;
    };
    // One character past the limit. The limit counts characters, not bytes: 50 two-byte letters
    // are accepted in the test of value kinds.
    auto longText = EmptyRow();
    longText[testing::OldColumn("Way")] = Repeat("x", 51);
    auto dateInText = EmptyRow();
    // A date is held as a double, so a bare number stands for one here.
    dateInText[testing::OldColumn("Way")] = 1.0;
    auto textInDate = EmptyRow();
    textInDate[testing::OldColumn("DateEndWork")] = std::string("2026-01-01");
    auto badDate = EmptyRow();
    // The type is right for the column, but the value names no day, so a check of the type alone
    // would let it through.
    badDate[testing::OldColumn("DateEndWork")] = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"too few values", std::vector<TJetValue>(3)},
        {"text past 50 characters", longText},
        {"date in a text column", dateInText},
        {"text in a date column", textInDate},
        {"not a date", badDate},
    };
    for (const auto& c : cases) {
        // Each case gets its own writer, so the row count of 0 shows that the refused row left
        // nothing behind.
        TJetWriter writer(kVoktTable, kVoktKey, VoktColumns());
        EXPECT_THROW(writer.AddRow(c.row), EJetWriteError) << c.what;
        EXPECT_EQ(writer.RowCount(), 0u) << c.what;
    }
}

TEST_F(JetWriterTest, AFailedSaveLeavesNoFile)
{
    // Nothing creates the folder in between, so the file cannot be opened for writing.
    const std::string file = File("missing-folder/x.mdb");
    EXPECT_THROW(TJetWriter(kVoktTable, kVoktKey, VoktColumns()).Save(file), EJetWriteError);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
}

}  // namespace
}  // namespace oldjournal
