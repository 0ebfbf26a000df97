#pragma once
// Runs mdbtools' own command-line programs on a file: a reader nobody here
// wrote is the judge of what our writer makes.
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

}  // namespace oldjournal::testing
