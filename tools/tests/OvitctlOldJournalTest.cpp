// ovitctl journal export/import: certificates of a real encrypted journal to
// an old-format file, read back by mdbtools' own mdb-export, and into the
// journal of another station.
#include "RunOvitctl.h"

#include "app/Settings.h"
#include "journal/JournalPrompts.h"
#include "journal/VU45Proxy.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cstdio>
#include <sstream>

using tooltest::Contains;
using tooltest::RunOvitctl;

namespace {

namespace fs = std::filesystem;

// The rows of the old table as mdb-export prints them, header first, cells
// split at tabs (no value here holds one).
std::vector<std::vector<std::string>> MdbRows(const std::string& file) {
    // The options set a tab as separator, switch quoting off and print nulls as <NULL>, so an
    // empty cell and a null stay distinct. The doubled backslash leaves \t for mdb-export itself
    // to interpret. Its error output is dropped: a failed run shows up as an empty result.
    const std::string cmd = "mdb-export -d '\\t' -Q -0 '<NULL>' '" + file + "' VOKT 2>/dev/null";
    std::string text;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe)
        return {};
    std::array<char, 65536> buffer{};
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
        text.append(buffer.data(), n);
    pclose(pipe);
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Splitting with getline yields no cell after a trailing tab, so a row whose last value is
        // empty comes out shorter than the header. Cell allows for that.
        std::vector<std::string> cells;
        std::istringstream parts(line);
        for (std::string cell; std::getline(parts, cell, '\t');)
            cells.push_back(cell);
        rows.push_back(cells);
    }
    return rows;
}

// Rows are counted without the header, so row 0 is rows[1]. An unknown column, a row past the end
// and a row too short for the column all give "<missing>", which differs from the "<NULL>" of a
// real null. With no rows at all, at(0) throws.
std::string Cell(const std::vector<std::vector<std::string>>& rows, size_t row, const std::string& column) {
    const auto& header = rows.at(0);
    const auto at = std::find(header.begin(), header.end(), column);
    if (at == header.end() || row + 1 >= rows.size())
        return "<missing>";
    const size_t i = size_t(at - header.begin());
    return i < rows[row + 1].size() ? rows[row + 1][i] : "<missing>";
}

// Seed writes the journal in this process through the library, and the tests then run ovitctl on
// it as a separate process. The database object is local to Seed, so it is gone before the command
// starts.
class OvitctlOldJournal : public ::testing::Test {
protected:
    void SetUp() override { home_ = tooltest::CopyDemoStation(dir_.File("station")); }

    // `count` certificates of `minutes`-long tests, one every day from the
    // 1st of December; the record `deleted` (when in range) is marked deleted.
    void Seed(const std::string& home, int count, int minutes, int deleted = -1, int first = 0) {
        platform::SetProgramFolder(home);
        app::TVoktSettings settings;
        settings.Load(home + "/config.ini");
        journal::TScriptedPrompts prompts{true};
        journal::TVoktDataBase base(settings.JournalDB, settings, prompts);
        base.PressureUnit = settings.PressureUnit;
        base.OpenJournal();
        // A fatal assertion here leaves Seed only. The calling test goes on and then fails on its
        // own counts.
        ASSERT_TRUE(base.IsOpen());
        // The argument `first` shifts the numbering, so a second call can add records whose train
        // numbers do not repeat those of the first.
        for (int i = first; i < first + count; ++i) {
            journal::TVU45Proxy record;
            record.SetUnit(1);  // МПа, whatever the station shows
            // Days run from 01 to 28 and then start again: record 27 gets 28.12 and record 28 gets
            // 01.12. Beyond 28 records it is the train number that tells certificates of one day
            // apart.
            const std::string day = (i % 28 + 1 < 10 ? "0" : "") + std::to_string(i % 28 + 1) + ".12.2026";
            // The train number carries an apostrophe on purpose, as a value that breaks any SQL
            // text built without escaping.
            const std::pair<std::string, std::string> fields[] = {
                {"TrainNumber", "24'" + std::to_string(i)}, {"Way", "3"}, {"AllOs", "280"},
                {"OperatorName", "Иванова А.П."}, {"BeginInspector", "Сидоров"}, {"PressureEnd", "0,50"},
                {"TMP", "-1"}, {"DatePresentTrain", day}, {"TimePresentTrain", "07:55"},
                {"DateBeginWork", day}, {"TimeBeginWork", "08:10"}, {"TimeEndWork", "08:40"}};
            for (const auto& [name, value] : fields)
                ASSERT_TRUE(record.SetFieldText(name, value)) << name;
            // There is one sample per second, starting at 1: two minutes give 120 samples, and
            // zero minutes give a certificate without a curve.
            for (int second = 1; second <= minutes * 60; ++second)
                record.AddSample({second < 300 ? 2 : 5, second / 60.0, 0.50 - second / 100000.0, 0.76, 400, ""});
            record.AddTableRow("5,5", "12", "66");
            ASSERT_TRUE(base.SaveRecord(record, false));
            // Marking comes after SaveRecord, because only a stored record can be marked in the
            // journal.
            if (i == deleted)
                base.MarkDeleted(record);
        }
    }

    tooltest::RunResult Journal(const std::string& home, const std::string& args) {
        return RunOvitctl(dir_.Path(), "--home " + home + " journal " + args);
    }
    std::string Mdb() const { return dir_.File("old.mdb"); }

    testutil::TempDir dir_;
    std::string home_;
};

TEST_F(OvitctlOldJournal, ExportWritesLiveCertificatesInMegapascalsAndCountsWhatDidNotFit) {
    // Records 0, 1 and 2 fall on 1, 2 and 3 December, and record 1 is marked deleted. Two live
    // certificates remain.
    Seed(home_, 3, 2, 1);
    const auto run = Journal(home_, "export " + Mdb());
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(Contains(run.out, "Экспортировано записей: 2")) << run.out;
    EXPECT_TRUE(Contains(run.out, "Удалённые записи не экспортированы: 1")) << run.out;
    EXPECT_TRUE(Contains(run.out, "BeginInspector: 2")) << run.out;  // the old table has no column for it
    EXPECT_TRUE(Contains(run.err, "Обработка данных... 100%")) << run.err;

    const auto rows = MdbRows(Mdb());
    // One header and two certificates. The deleted one leaves no gap, so row 1 below is record 2.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Cell(rows, 0, "TrainNumber"), "24'0");
    EXPECT_EQ(Cell(rows, 1, "TrainNumber"), "24'2");
    EXPECT_EQ(Cell(rows, 0, "EndPressure"), "0,50");
    // The journal's -1 is written to the old table as 1.
    EXPECT_EQ(Cell(rows, 0, "TMP"), "1");
    // Two minutes at one sample per second make 120.
    EXPECT_EQ(Cell(rows, 0, "bin_length"), "120");
    // The single table row of the certificate lands in the columns numbered 7: its second cell in
    // Os7, its third in Press7.
    EXPECT_EQ(Cell(rows, 0, "Os7"), "12");
    EXPECT_EQ(Cell(rows, 0, "Press7"), "66");
    EXPECT_EQ(Cell(rows, 0, "HeadJ"), "<NULL>");

    // A period picks its certificates only; a date that does not read is a usage error.
    const auto period = Journal(home_, "export " + dir_.File("period.mdb") + " 03.12.2026 31.12.2026");
    ASSERT_EQ(period.code, 0) << period.err;
    // The header and record 2, dated 3 December. Record 0 lies before the period, and record 1 is
    // both earlier and deleted.
    EXPECT_EQ(MdbRows(dir_.File("period.mdb")).size(), 2u);
    EXPECT_EQ(Journal(home_, "export " + dir_.File("bad.mdb") + " 31.02.2026 01.03.2026").code, 2);
    // The dates are checked before the output is created, so a usage error leaves no file behind.
    EXPECT_FALSE(fs::exists(dir_.File("bad.mdb")));
}

TEST_F(OvitctlOldJournal, ImportingTheSameFileTwiceAddsNothingTheSecondTime) {
    Seed(home_, 3, 2);
    ASSERT_EQ(Journal(home_, "export " + Mdb()).code, 0);
    // A second station has its own journal, so the first import meets none of these certificates
    // there.
    const std::string other = tooltest::CopyDemoStation(dir_.File("other"));

    const auto first = Journal(other, "import " + Mdb());
    ASSERT_EQ(first.code, 0) << first.err;
    EXPECT_TRUE(Contains(first.out, "Импортировано записей: 3")) << first.out;
    // Certificates already present are skipped and counted on a line of their own. That is not a
    // failure, so the exit code stays 0.
    const auto second = Journal(other, "import " + Mdb());
    ASSERT_EQ(second.code, 0) << second.err;
    EXPECT_TRUE(Contains(second.out, "Импортировано записей: 0")) << second.out;
    EXPECT_TRUE(Contains(second.out, "Уже были в журнале, пропущено: 3")) << second.out;
    EXPECT_EQ(Journal(other, "count").out, "3\n");
    // The import keeps the mirror on.
    EXPECT_TRUE(Contains(Journal(other, "open").out, "Резервная копия: включена"));

    // Record 0 is the one dated 1 December. Its number shows that the apostrophe survived both the
    // export and the import.
    const auto list = Journal(other, "list 01.12.2026");
    EXPECT_TRUE(Contains(list.out, "поезд 24'0")) << list.out;
}

TEST_F(OvitctlOldJournal, AMissingFileIsAnErrorAndCreatesNothing) {
    const auto run = Journal(home_, "import " + dir_.File("none.mdb"));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(Contains(run.err, "не найден")) << run.err;
    EXPECT_FALSE(fs::exists(dir_.File("none.mdb")));
    // This test never calls Seed, so a journal found here could have been made only by the failed
    // import.
    EXPECT_FALSE(fs::exists(home_ + "/Journal.db3"));
}

TEST_F(OvitctlOldJournal, ADamagedFileIsReportedAndTheRowsThatReadAreImported) {
    // Two long curves on their own pages, then many short rows over several data pages.
    Seed(home_, 2, 2);
    // Numbering goes on from 2, so the file holds records 0 to 61. These sixty have no samples and
    // stay short.
    Seed(home_, 60, 0, -1, 2);
    ASSERT_EQ(Journal(home_, "export " + Mdb()).code, 0);
    // The sound file is kept in memory. Each damage function takes its own copy, so the cases do
    // not add up.
    const std::string whole = testutil::ReadAll(Mdb());
    const size_t page = 4096;
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        const char* message;
        const char* summary;
    };
    // Both cases keep the length a multiple of the page size. The first overwrites bytes 24576 to
    // 28671 with zeros in place, the second drops three whole pages from the end.
    const Case cases[] = {
        // Curve texts lie on the pages after the definitions: one of them zeroed.
        {"a curve page zeroed", [&](std::string f) { return f.replace(6 * page, page, page, '\0'); },
         "столбец pressureJ: длинное поле прочитано не целиком", "Повреждённые строки не импортированы: "},
        // The index page comes last, after the data pages.
        {"the last pages gone", [&](std::string f) { return f.substr(0, f.size() - 3 * page); }, "остальные потеряны",
         "Импортировано записей: "},
    };
    int n = 0;
    for (const auto& c : cases) {
        dir_.Write("damaged.mdb", c.damage(whole));
        // Each case imports into a new station. In a shared one, certificates from the case before
        // would be skipped as known and would spoil the count.
        const std::string other = tooltest::CopyDemoStation(dir_.File("station" + std::to_string(++n)));
        const auto run = Journal(other, "import " + dir_.File("damaged.mdb"));
        // A partial import still ends with 1, so a script can tell it from a complete one.
        EXPECT_EQ(run.code, 1) << c.what << ": " << run.out;
        EXPECT_TRUE(Contains(run.err, c.message)) << c.what << ": " << run.err;
        EXPECT_TRUE(Contains(run.out, c.summary)) << c.what << ": " << run.out;
        const int imported = std::stoi(Journal(other, "count").out);
        // Strictly between 0 and 62: some rows were saved and some were lost.
        EXPECT_GT(imported, 0) << c.what;
        EXPECT_LT(imported, 62) << c.what;
    }

    // Cut inside a page: libmdb cannot be trusted with it, so the file is refused whole.
    dir_.Write("cut.mdb", whole.substr(0, whole.size() - 2 * page - 100));
    const std::string other = tooltest::CopyDemoStation(dir_.File("station-cut"));
    const auto cut = Journal(other, "import " + dir_.File("cut.mdb"));
    // Two pages and 100 bytes are missing, so the length is no longer a multiple of 4096. That
    // sets this case apart from the one above, where the remaining rows were imported.
    EXPECT_EQ(cut.code, 1);
    EXPECT_TRUE(Contains(cut.err, "повреждён: он обрезан")) << cut.err;
    EXPECT_EQ(Journal(other, "count").out, "0\n");
}

}  // namespace
