// ovitctl journal on a copy of the demo station (encrypted journal, back-up on).
#include "RunOvitctl.h"

#include <gtest/gtest.h>

using tooltest::Contains;
using tooltest::RunOvitctl;

namespace {

// Runs ovitctl journal on a copy of the demo station and checks exit codes, messages and the files
// left on disk. SetUp makes a new copy for every test, so no test sees another's journal, and one
// that needs a journal first runs "open --yes". Each call to Journal is a separate run of the
// command, so what one call did reaches the next only through the station's files.
class OvitctlJournal : public ::testing::Test {
protected:
    void SetUp() override { home_ = tooltest::CopyDemoStation(dir_.File("station")); }
    tooltest::RunResult Journal(const std::string& args) { return RunOvitctl(dir_.Path(), "--home " + home_ + " journal " + args); }
    std::string File(const std::string& name) const { return home_ + "/" + name; }

    testutil::TempDir dir_;
    std::string home_;
};

TEST_F(OvitctlJournal, ANewStationGetsAJournalAndItsMirror) {
    const auto open = Journal("open --yes");
    ASSERT_EQ(open.code, 0) << open.err;
    EXPECT_TRUE(Contains(open.out, "Версия схемы: 7")) << open.out;
    EXPECT_TRUE(Contains(open.out, "Резервная копия: включена")) << open.out;
    EXPECT_TRUE(std::filesystem::exists(File("Backup/journal.back")));

    const auto count = Journal("count");
    EXPECT_EQ(count.code, 0) << count.err;
    EXPECT_EQ(count.out, "0\n");
    EXPECT_EQ(Journal("dates").code, 0);
    EXPECT_EQ(Journal("users").code, 0);

    const auto off = Journal("backup off");
    EXPECT_EQ(off.code, 0) << off.err;
    // The expected text includes the carriage return, so the setting must be saved with CRLF line
    // ends as well as with the new value.
    EXPECT_TRUE(Contains(testutil::ReadAll(File("config.ini")), "BackUp=0\r\n"));
}

TEST_F(OvitctlJournal, BadRequestsFailWithTheirMessages) {
    ASSERT_EQ(Journal("open --yes").code, 0);
    struct Case {
        std::string args;
        int code;
        const char* message;
    };
    // 31.02.2024 has the shape of a date but is not a real day, so it is a usage error with code
    // 2. Record 5 is a proper request that finds nothing in the new journal, hence code 1.
    const Case cases[] = {
        {"list 31.02.2024", 2, "дата не распознана: 31.02.2024"},
        {"show 5", 1, "Запись 5 не найдена."},
        {"archive 01.01.2024", 2, ""},
        {"frobnicate", 2, ""},
    };
    for (const auto& c : cases) {
        const auto r = Journal(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
        EXPECT_TRUE(Contains(r.err + r.out, c.message)) << c.args << ": " << r.err;
    }
}

TEST_F(OvitctlJournal, ADamagedJournalWithoutMirrorIsRefusedAndKept) {
    const std::string garbage(4096, 'x');
    // The Backup folder exists but holds no mirror, so the failure comes from the missing copy and
    // not from a missing folder.
    std::filesystem::create_directories(File("Backup"));
    dir_.Write("station/Journal.db3", garbage);
    const auto open = Journal("open --yes");
    EXPECT_NE(open.code, 0);
    EXPECT_TRUE(Contains(open.err, "Не удалось восстановить файл базы данных.")) << open.err;
    EXPECT_EQ(testutil::ReadAll(File("Journal.db3")), garbage);  // left for the service engineer
}

}  // namespace
