// Reading old-format files over libmdb and writing them through our writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "OldJournalTestSupport.h"
#include "oldjournal/OldVoktDataBase.h"

namespace oldjournal {
namespace {

using testing::Repeat;

class OldVoktDataBaseTest : public testing::TempFolderTest {};



// Fills the first value of every field from `values`, the rest NULL.
void SetRow(TOldVoktDataBase& db, const std::vector<std::pair<const char*, TOldValue>>& values)
{
    for (auto& f : db.Fields()) f.Values = {TOldValue{}};
    for (const auto& [name, v] : values) db.Fields()[std::size_t(testing::OldColumn(name))].Values = {v};
}

TEST_F(OldVoktDataBaseTest, RowsWrittenAreReadBackValueForValue)
{
    const std::vector<std::pair<const char*, TOldValue>> first = {
        {"MiddleWagon", std::string("12")},
        {"LocoSeries", std::string("ВЛ80С")},
        {"TrainNumber", std::string("2'0\"1")},
        {"TimeGetTrain", JetDateTime(1899, 12, 30, 14, 35)},
        {"DateGetTrain", JetDateTime(2026, 12, 16)},
        {"pressureJ", Repeat("5,10 ", 150000)},        // a 3-hour curve and more: read whole
        {"modeJ", Repeat("19*Ступень ", 30000)},
        {"HeadJ", std::string("5,00*1 ")},
        {"Log", std::string("")},
        {"Composit", std::string("")},
    };
    const std::vector<std::pair<const char*, TOldValue>> second = {
        {"Smena", std::string("3")},
        {"EndJ", Repeat("ю", 5000)},
    };
    const std::string file = File("journal.mdb");
    {
        TOldVoktDataBase db(file);
        db.BeginWrite();
        SetRow(db, first);
        db.InsertRow();
        db.EndWrite();
        // A second session appends: the first row stays.
        db.BeginWrite();
        SetRow(db, second);
        db.InsertRow();
        db.EndWrite();
    }
    TOldVoktDataBase db(file);
    db.ReadAll();
    EXPECT_TRUE(db.Problems().empty());
    ASSERT_EQ(db.RowCount(), 2);
    for (const auto& f : db.Fields()) ASSERT_EQ(f.Values.size(), 2u) << f.Name;
    auto expect = [&](int row, const std::vector<std::pair<const char*, TOldValue>>& values) {
        for (const auto& f : db.Fields()) {
            TOldValue want;
            for (const auto& [name, v] : values)
                if (f.Name == name) want = v;
            // An empty text column comes back NULL: its row does not tell them apart.
            const bool text = f.Type == TJetType::Text;
            if (const auto* s = std::get_if<std::string>(&want); s && s->empty() && text) want = TOldValue{};
            EXPECT_TRUE(f.Values[std::size_t(row)] == want) << f.Name << " row " << row;
        }
    };
    expect(0, first);
    expect(1, second);
}

TEST_F(OldVoktDataBaseTest, FilesThatAreNotJournalsAreClearErrors)
{
    const std::string valid = File("valid.mdb");
    {
        TOldVoktDataBase db(valid);
        db.BeginWrite();
        SetRow(db, {{"pressureJ", Repeat("7,90 ", 20000)}, {"Smena", std::string("1")}});
        db.InsertRow();
        db.EndWrite();
    }
    const auto bytes = [&] {
        std::ifstream in(valid, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    auto write = [&](const std::string& name, const std::string& content) {
        std::ofstream(File(name), std::ios::binary) << content;
        return File(name);
    };
    TJetWriter other("OTHER", "counter", {{"Name", TJetType::Text, 50}});
    other.Save(File("other-table.mdb"));

    struct Case {
        const char* what;
        std::string file;
    };
    const std::vector<Case> cases = {
        {"no such file", File("missing.mdb")},
        {"an empty file", write("empty.mdb", "")},
        {"another program's file", write("text.mdb", "Это не база данных Access\n" + std::string(9000, 'x'))},
        {"cut in the middle of a page", write("cut-page.mdb", bytes.substr(0, bytes.size() - 100))},
        {"cut after the table definition", write("cut-table.mdb", bytes.substr(0, 4096 * 4))},
        {"cut inside a memo", write("cut-memo.mdb", bytes.substr(0, bytes.size() - 4096 * 3))},
        {"a database without the table", File("other-table.mdb")},
    };
    for (const auto& c : cases) {
        TOldVoktDataBase db(c.file);
        try {
            db.ReadAll();
            // A file cut only in its data may still read; then nothing may be silently short.
            for (const auto& v : db.Fields()[std::size_t(testing::OldColumn("pressureJ"))].Values) {
                if (const auto* s = std::get_if<std::string>(&v)) {
                    EXPECT_EQ(s->size(), 100000u) << c.what;
                }
            }
            EXPECT_FALSE(db.Problems().empty()) << c.what;
        } catch (const EOldJournalError& e) {
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos) << c.what << ": " << e.what();
        }
    }
    EXPECT_FALSE(std::filesystem::exists(File("missing.mdb")));
}

}  // namespace
}  // namespace oldjournal

namespace oldjournal {
namespace {

// A file laid out by hand (tests/data/make_handmade.py), not by our writer:
// a table with only some columns and one unknown, plain and compressed text,
// two long values sharing a page, a chained memo, a deleted row and a date
// far outside the calendar.
TEST(OldVoktHandmadeTest, ReadsAFileOurWriterDidNotMake)
{
    const char* source = std::getenv("OVIT_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    TOldVoktDataBase db(std::string(source) + "/journal/old/tests/data/handmade.mdb");
    db.ReadAll();
    ASSERT_EQ(db.RowCount(), 2);  // the deleted row is not read

    std::string curve = "5,10 5,12 flow 3 4 endflow  nm 7,90 7,91 endnm Ж";
    for (int i = 0; i < 900; ++i) curve += "6,00 ";
    struct Expect {
        const char* column;
        TOldValue first;
        TOldValue second;
    };
    const std::vector<Expect> expected = {
        {"TimeGetTrain", 0.6076388888888889, 0.5},
        {"DateGetTrain", 46007.0, TOldValue{}},  // 1e10 days is no date
        {"MiddleWagon", std::string("Вагон 7"), std::string("AЖB")},
        {"pressureJ", curve, std::string("19*Отпуск 22 ")},
        {"modeJ", std::string("5 6 19*Торможение "), std::string("19*Отпуск 22 ")},
        {"bin_length", std::string("3"), TOldValue{}},
        {"EndJ", TOldValue{}, TOldValue{}},  // not in this table
    };
    for (const auto& e : expected) {
        const auto& values = db.Fields()[std::size_t(testing::OldColumn(e.column))].Values;
        ASSERT_EQ(values.size(), 2u);
        EXPECT_TRUE(values[0] == e.first) << e.column;
        EXPECT_TRUE(values[1] == e.second) << e.column;
    }

    auto hasProblem = [&](int row, const std::string& column) {
        for (const auto& p : db.Problems())
            if (p.Row == row && p.Column == column) return true;
        return false;
    };
    EXPECT_TRUE(hasProblem(1, "DateGetTrain"));
    EXPECT_TRUE(hasProblem(-1, "Extra"));
    EXPECT_TRUE(hasProblem(-1, "EndJ"));
    EXPECT_FALSE(hasProblem(-1, "modeJ"));
}

}  // namespace
}  // namespace oldjournal

namespace oldjournal {
namespace {

TEST(OldVoktAppendTest, AFileThatDoesNotReadCleanlyIsNotRewritten)
{
    // The hand-laid file lacks most columns and has one of its own: appending
    // would rewrite it without them.
    const std::string source = std::string(std::getenv("OVIT_SOURCE_DIR")) + "/journal/old/tests/data/handmade.mdb";
    const std::string copy = testing::TempDir() + "/oldjournal-append-" + std::to_string(::getpid()) + ".mdb";
    std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
    TOldVoktDataBase db(copy);
    EXPECT_THROW(db.BeginWrite(), EOldJournalError);
    EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(source));
    std::filesystem::remove(copy);
}

}  // namespace
}  // namespace oldjournal
