// Child processes owned by an object: output lines with deadlines, exit
// status, environment, stopping and killing.
#include <gtest/gtest.h>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Process.h"

using platform::TChildProcess;

TEST(ChildProcess, ReadsLinesAndExitStatus) {
    TChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "echo first; printf 'second\\r\\n'; printf 'no end'; exit 3"}));
    EXPECT_EQ(child.ReadLine(5000), "first");
    EXPECT_EQ(child.ReadLine(5000), "second");
    EXPECT_EQ(child.ReadLine(5000), std::nullopt);  // a piece without a line end is not a line
    EXPECT_EQ(child.Wait(5000), 3);
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.ExitStatus(), 3);
}

TEST(ChildProcess, EnvironmentIsAddedOrReplaced) {
    TChildProcess child;
    ASSERT_TRUE(child.Start("sh", {"-c", "echo \"$OVIT_A|$HOME\""}, {"OVIT_A=one two", "HOME=/nowhere"}));
    EXPECT_EQ(child.ReadLine(5000), "one two|/nowhere");
    EXPECT_EQ(child.Wait(5000), 0);
}

TEST(ChildProcess, SilentChildTimesOutAndIsTerminated) {
    TChildProcess child;
    ASSERT_TRUE(child.Start("sleep", {"30"}));
    EXPECT_EQ(child.ReadLine(50), std::nullopt);
    EXPECT_EQ(child.Wait(50), std::nullopt);
    EXPECT_TRUE(child.Running());
    EXPECT_EQ(child.Terminate(5000), 128 + SIGTERM);
    EXPECT_FALSE(child.Running());
}

TEST(ChildProcess, ChildIgnoringSigtermIsKilledAfterTheWait) {
    TChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "trap '' TERM; echo ready; while :; do :; done"}));
    ASSERT_EQ(child.ReadLine(5000), "ready");
    EXPECT_EQ(child.Terminate(100), 128 + SIGKILL);
}

TEST(ChildProcess, MissingProgramIsReported) {
    TChildProcess child;
    std::string error;
    EXPECT_FALSE(child.Start("/nonexistent/program", {}, {}, &error));
    EXPECT_NE(error.find("/nonexistent/program"), std::string::npos);
    EXPECT_FALSE(child.Running());
    EXPECT_EQ(child.Terminate(), child.ExitStatus().value_or(-1));  // nothing to stop
}

TEST(ChildProcess, DestructionKillsTheChild) {
    int pid = -1;
    {
        TChildProcess child;
        ASSERT_TRUE(child.Start("sleep", {"30"}));
        pid = child.Pid();
    }
    EXPECT_NE(::kill(pid, 0), 0);  // reaped: the pid is gone
}

TEST(ChildProcess, InheritsNoDescriptorsBeyondTheStandardOnes) {
    // A descriptor the parent left inheritable (as a port may be) stays out of the child.
    int original = open("/dev/null", O_RDONLY);
    int fd = dup2(original, 100);
    close(original);
    ASSERT_EQ(fd, 100);
    TChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sh", {"-c", "if [ -e /proc/self/fd/100 ]; then echo open; else echo closed; fi"}));
    EXPECT_EQ(child.ReadLine(5000), "closed");
    close(fd);
}
