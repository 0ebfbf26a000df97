#pragma once
// Shared by the old-journal tests: mdbtools' own command-line programs (a
// reader nobody here wrote judges what our writer makes), a folder of one's
// own for each test, and the table's columns by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace oldjournal::testing {

struct TRun {
    int exitCode = -1;
    std::string out;
};

// Runs a command line (the arguments are quoted here) and collects stdout.
TRun RunTool(const std::vector<std::string>& arguments);

// mdb-export of a table as rows of cells, header row first; NULL is told
// from empty text by exporting NULL as the given mark.
std::vector<std::vector<std::string>> ExportTable(const std::string& file, const std::string& table);

inline constexpr const char* kNullMark = "<NULL>";

std::string TempDir();

// A fresh folder for the test, removed afterwards.
class TempFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string File(const std::string& name) const { return (m_dir / name).string(); }

    std::filesystem::path m_dir;
};

// Position of an old column in table order (the writer's and the field array's).
std::size_t OldColumn(const std::string& name);

// `unit` repeated until the text is at least `bytes` long.
std::string Repeat(const std::string& unit, std::size_t bytes);

}  // namespace oldjournal::testing
