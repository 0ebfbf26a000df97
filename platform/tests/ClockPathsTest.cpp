/*
 * Tests the replaceable clock, the path functions and the lowering of a thread's priority. The
 * path tests change environment variables of the whole test process, so each of them holds an
 * EnvGuard that puts the old value back. Files are made in a TempDir and vanish with it.
 */
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

using namespace platform;

TEST(Clock, ManualClockDrivesTheTickAndRestores) {
    const uint64_t before = GetTick64();
    {
        ManualClock clock(5000);
        // Declared after clock, so it is destroyed first and the manual clock is no longer in use
        // when it goes away.
        ScopedClock use(clock);
        EXPECT_EQ(GetTick64(), 5000u);
        SleepMs(1500);  // simulated: advances instead of sleeping
        EXPECT_EQ(GetTick64(), 6500u);
        clock.Advance(10);
        EXPECT_EQ(GetTick64(), 6510u);
    }
    // Back on the real clock: time has not gone backwards, and the wide limit of one minute allows
    // for a slow machine.
    EXPECT_GE(GetTick64(), before);
    EXPECT_LT(GetTick64() - before, 60000u);
}

// Restores one environment variable on leaving the scope, also when an ASSERT ends the test early.
// It tells an unset variable from an empty one. The name is kept as a pointer, so it must outlive
// the guard; the tests pass literals.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : name_(name) {
        const char* v = std::getenv(name);
        had_ = v != nullptr;
        if (had_)
            old_ = v;
    }
    ~EnvGuard() {
        if (had_)
            ::setenv(name_, old_.c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(Paths, ProgramFolderFollowsOvitHome) {
    EnvGuard guard("OVIT_HOME");
    ::setenv("OVIT_HOME", "/srv/stand/", 1);
    EXPECT_EQ(ProgramFolder(), "/srv/stand");
    ::unsetenv("OVIT_HOME");
    // Zero-filled and read with one byte to spare, so the text stays NUL-terminated although
    // readlink adds none.
    char exe[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const std::string exePath(exe);
    EXPECT_EQ(ProgramFolder(), exePath.substr(0, exePath.rfind('/')));
}

TEST(Paths, SettingPathsResolveAgainstTheProgramFolder) {
    struct Case {
        const char* setting;
        const char* expected;
    };
    // Covers turned backslashes, ".." kept as written, an absolute path that ignores the base, and
    // an empty setting that gives the base with a slash.
    const Case cases[] = {
        {"Report\\comments.fr3", "/site/Report/comments.fr3"},
        {"..\\config.ini", "/site/../config.ini"},
        {"Journal.db3", "/site/Journal.db3"},
        {"/var/journal.db3", "/var/journal.db3"},
        {"", "/site/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResolvePath(c.setting, "/site"), c.expected) << c.setting;
    EXPECT_EQ(JoinPath("/a/", "/b"), "/a/b");
}

TEST(Paths, EnsureDirectoryCreatesParents) {
    testutil::TempDir dir;
    const std::string deep = dir.File("a/b/c");
    EXPECT_TRUE(EnsureDirectory(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    EXPECT_TRUE(EnsureDirectory(deep));
    // "plain" is a file: making it gives EEXIST and is passed over, then making "sub" below it
    // fails. The size check that follows relies on the one byte written here.
    EXPECT_FALSE(EnsureDirectory(dir.Write("plain", "x") + "/sub"));
    EXPECT_EQ(FileSize(dir.File("plain")), 1);
    EXPECT_EQ(FileSize(dir.File("none")), -1);
}

TEST(Paths, ComPortsPreferTheSimulatorFolder) {
    EnvGuard guard("OVIT_COM_DIR");
    testutil::TempDir dir;
    ::unsetenv("OVIT_COM_DIR");
    EXPECT_EQ(ComDevicePath(1), "/dev/ttyS0");
    ::setenv("OVIT_COM_DIR", dir.Path().c_str(), 1);
    EXPECT_EQ(ComDevicePath(3), "/dev/ttyS2");  // no entry in the folder
    // The link's target need not be a serial port, since ComDevicePath asks only whether the entry
    // exists.
    ASSERT_EQ(::symlink("/dev/null", dir.File("com3").c_str()), 0);
    EXPECT_EQ(ComDevicePath(3), dir.File("com3"));
}

#include "platform/ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>

// The test runs in a separate thread because an ordinary user cannot raise a priority again once
// it is lowered. The results are read after the join, so they need no lock.
TEST(ThreadPriority, LowersOnlyTheCallingThread) {
    const int mainBefore = ::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid)));
    int workerBefore = 0;
    int workerAfter = 0;
    bool ok = false;
    std::thread worker([&] {
        const id_t tid = id_t(::syscall(SYS_gettid));
        workerBefore = ::getpriority(PRIO_PROCESS, tid);
        ok = platform::LowerCurrentThreadPriority();
        workerAfter = ::getpriority(PRIO_PROCESS, tid);
    });
    worker.join();
    ASSERT_TRUE(ok);
    EXPECT_GT(workerAfter, workerBefore);
    EXPECT_EQ(::getpriority(PRIO_PROCESS, id_t(::syscall(SYS_gettid))), mainBefore);
}
