// ovitctl settings, run as a service engineer would run it.
#include "platform/Encoding.h"
#include "RunOvitctl.h"

#include <gtest/gtest.h>


using tooltest::RunResult;

namespace {

// Settings opens no ports, so this wrapper leaves out the ports directory that the monitor tests
// pass.
RunResult Ovitctl(const testutil::TempDir& work, const std::string& args) { return tooltest::RunOvitctl(work.Path(), args); }

// Returns the path of the copied station, ready to follow --home. The copy lies inside the test's
// own temporary folder.
std::string DemoStation(const testutil::TempDir& dir) { return tooltest::CopyDemoStation(dir.File("station")); }

}  // namespace

TEST(OvitctlSettings, PrintsTheDemoStation) {
    testutil::TempDir dir;
    const RunResult r = Ovitctl(dir, "--home " + DemoStation(dir) + " settings");
    ASSERT_EQ(r.code, 0) << r.err;
    // Fragments from different sections of the printout. The pressure line also checks a
    // conversion: 0,50 МПа in the file is printed as 5,000 atm.
    const char* expected[] = {
        "Единица давления: МПа",
        "2. Нечётная горловина; пути: 4,5; политика 2 \"Выбирается путь, канал из настроек\"",
        "путь 5: Путь 5а",
        "PressAfterCloseTrain    5,000 атм",  // 0,50 МПа on disk
        "1    Продувка                  Пр     #00FFFF  2,00       0,3 / 0,3",
        "10   Поиск чувст. тормоза      -      #00FF00  5,00       0,3 / 0,005",
        "шаблоны: комментарии Report\\comments.xml",
        "KPress: 0,330 / 1,5",
    };
    // EXPECT rather than ASSERT, so one run reports all the fragments that are absent.
    for (const char* line : expected)
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
}

TEST(OvitctlSettings, FailsClearlyWithoutASettingsFile) {
    testutil::TempDir dir;
    // The temporary folder is empty, so it serves as a station without config.ini. The message
    // must give the full path that was tried.
    const RunResult r = Ovitctl(dir, "--home " + dir.Path() + " settings");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("Файл настроек не найден: " + dir.Path() + "/config.ini"), std::string::npos) << r.err;
}

TEST(OvitctlSettings, UsageErrors) {
    testutil::TempDir dir;
    // The case with the extra argument also points at an empty folder, yet it must end with 2, not
    // 1. The command line is therefore judged before the settings file is looked for.
    const std::pair<std::string, std::string> cases[] = {
        {"", "Использование: ovitctl"},
        {"frobnicate", "неизвестная команда frobnicate"},
        {"--bogus settings", "неизвестный параметр --bogus"},
        {"--home " + dir.Path() + " settings extra", "лишний параметр extra"},
    };
    for (const auto& [args, message] : cases) {
        const RunResult r = Ovitctl(dir, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find(message), std::string::npos) << args << ": " << r.err;
    }
}

TEST(OvitctlSettings, AGarbageFileStillPrintsDefaults) {
    testutil::TempDir dir;
    dir.Write("config.ini", std::string("\x01\x02[VOKT\r\n==\r\n[Directions]\r\nNameDir0=\xFF\xFF\r\n", 36));
    const RunResult r = Ovitctl(dir, "--home " + dir.Path() + " settings");
    // Contents that make no sense are not an error, unlike a missing file, which ends with 1. The
    // command prints what it could read and defaults for the rest.
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("нет ни одного направления"), std::string::npos);
    EXPECT_NE(r.out.find("Единица давления: МПа"), std::string::npos);  // an empty unit reads as МПа
}
