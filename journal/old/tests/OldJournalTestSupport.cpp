/*
 * Runs mdbtools programs through the shell, turns their table export into cells, and gives tests a
 * private folder, long texts and column positions. ExportTable builds on RunTool and ParseCsv and
 * throws when the export fails, whereas RunTool only reports the exit code and leaves the
 * judgement to its caller. The folder lives from SetUp to TearDown, so files made in it do not
 * outlast the test.
 */
#include "OldJournalTestSupport.h"

#include "oldjournal/OldVoktTable.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace oldjournal::testing {
namespace {

// Inside single quotes the shell changes nothing, so only the quote itself needs care: it's
// becomes 'it'\''s'.
std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Cells of mdb-export's CSV: quoted cells double their quotes and may hold line breaks.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // A doubled quote is one character of data; skipping its second half keeps it from
            // ending the cell.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') { cell += '"'; ++i; }
            else if (c == '"') quoted = false;
            else cell += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.push_back(cell);
            cell.clear();
        } else if (c == '\n') {
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
        } else if (c != '\r') {
            cell += c;
        }
    }
    // Keeps a last row that has no line break after it.
    if (!cell.empty() || !row.empty()) { row.push_back(cell); rows.push_back(row); }
    return rows;
}

}  // namespace

TRun RunTool(const std::vector<std::string>& arguments)
{
    std::string line;
    for (const auto& a : arguments) line += Quote(a) + " ";
    // Error messages are dropped so that they cannot mix with the output.
    line += "2>/dev/null";
    TRun run;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 65536> buffer{};
    std::size_t n = 0;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    // A program ended by a signal has no exit code and gives -1, as does a pipe that failed to
    // open.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::vector<std::string>> ExportTable(const std::string& file, const std::string& table)
{
    const TRun run = RunTool({"mdb-export", "-0", kNullMark, "-T", "%Y-%m-%d %H:%M:%S", file, table});
    if (run.exitCode != 0) throw std::runtime_error("mdb-export failed on " + file);
    return ParseCsv(run.out);
}

std::string TempDir()
{
    const char* t = std::getenv("TMPDIR");
    return t && *t ? t : "/tmp";
}

void TempFolderTest::SetUp()
{
    // The process number and the test name keep parallel runs apart.
    m_dir = std::filesystem::path(TempDir()) / ("oldjournal-" + std::to_string(::getpid()) + "-" +
                                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
}

void TempFolderTest::TearDown() { std::filesystem::remove_all(m_dir); }

std::size_t OldColumn(const std::string& name)
{
    const auto& t = FieldConvertTable();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (t[i].oldName == name) return i;
    // Marks the test as failed but lets it go on with column 0.
    ADD_FAILURE() << "no column " << name;
    return 0;
}

// Adds whole units only, so the result may be longer than asked: an 18-byte unit for 20000 bytes
// gives 20016. The unit must not be empty, or the loop never ends.
std::string Repeat(const std::string& unit, std::size_t bytes)
{
    std::string s;
    while (s.size() < bytes) s += unit;
    return s;
}

}  // namespace oldjournal::testing
