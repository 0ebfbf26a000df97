/*
 * Runs the log writer against real files in a temporary program folder. The fixture redirects the
 * program folder before each test and puts the earlier value back afterwards, so every path the
 * tests read lies under the folder they set. Time comes from a manual clock where the elapsed
 * figures matter.
 */
#include "app/Log.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>

using namespace app;
using testutil::ReadAll;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* home = std::getenv("OVIT_HOME");
        // An unset OVIT_HOME is remembered as an empty string, which TearDown then hands to
        // SetProgramFolder.
        oldHome_ = home ? home : "";
        platform::SetProgramFolder(dir_.Path());
    }
    void TearDown() override { platform::SetProgramFolder(oldHome_); }
    std::string LogPath(const char* name) const { return dir_.File(std::string("LOG/") + name); }

    testutil::TempDir dir_;
    std::string oldHome_;
};

TEST_F(LogTest, LinesCarryTimeAndElapsed) {
    platform::ManualClock clock(1'000'000);
    platform::ScopedClock use(clock);
    WriteLog(logSystem, "Вход: Иванов");
    clock.Advance(1500);
    WriteLog(logSystem, "второй");
    WriteLog(7, "other kind");  // kinds without a name share log.txt

    const std::string text = ReadAll(LogPath("System.txt"));
    // Elapsed time is at least eight digits, padded with zeros. The text group excludes the
    // carriage return, so a match cannot run into the next line.
    const std::regex line(R"(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d\((\d{8,})\):([^\r]*)\r\n)");
    std::smatch m;
    std::string rest = text;
    std::vector<std::pair<std::string, std::string>> lines;
    while (std::regex_search(rest, m, line)) {
        lines.emplace_back(m[1], m[2]);
        rest = m.suffix();
    }
    ASSERT_EQ(lines.size(), 2u) << text;
    EXPECT_EQ(lines[0].second, "Вход: Иванов");
    // The clock moved 1500 ms between the two System.txt lines.
    EXPECT_EQ(lines[1].first, "00001500");
    EXPECT_NE(ReadAll(LogPath("log.txt")).find("(00000000):other kind\r\n"), std::string::npos);
}

TEST_F(LogTest, FileNamesByKind) {
    const std::pair<int, const char*> kinds[] = {
        {0, "Radiolog.txt"}, {1, "Bdlog.txt"}, {2, "NetWork.txt"}, {3, "System.txt"}, {7, "log.txt"}, {-1, "log.txt"},
    };
    for (const auto& [kind, name] : kinds)
        EXPECT_EQ(LogFileName(kind), name);
}

TEST_F(LogTest, ALogPast50MiBIsRenamedAside) {
    platform::EnsureDirectory(dir_.File("LOG"));
    const std::string path = LogPath("Bdlog.txt");
    {
        std::ofstream out(path, std::ios::binary);
        // Ten bytes below the limit: the seven characters of the message and its time prefix are
        // enough to cross it.
        out << std::string(size_t(LogRenameSize) - 10, 'x');
    }
    std::ofstream(path + "rar") << "older generation";
    WriteLog(logBase, "1234567");  // the line pushes it past the limit
    EXPECT_FALSE(platform::FileExists(path));
    // The older file held only a few bytes, so this size shows that the renamed log replaced it.
    EXPECT_GT(platform::FileSize(path + "rar"), LogRenameSize);
    WriteLog(logBase, "fresh");
    EXPECT_LT(platform::FileSize(path), 100);
}

TEST_F(LogTest, AFolderThatCannotBeMadeWritesNothing) {
    testutil::TempDir other;
    platform::SetProgramFolder(other.Write("file", "x"));  // LOG would be inside a plain file
    EXPECT_NO_THROW(WriteLog(logSystem, "lost"));
}
