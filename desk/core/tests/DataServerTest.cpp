/*
 * Checks how the desk decides whether to start the data collection program. PlanDataServer takes
 * the radio flag, the configured path, the program folder and a process list, and returns a step
 * with a path and a message. Process lists are made up by the tests, so the result does not depend
 * on what the machine is running. Only the file check uses the disk, in a temporary folder that
 * the fixture prepares.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "deskcore/DataServer.h"
#include "platform/Paths.h"
#include "testutil/TempDir.h"

namespace {

using desk::TServerStep;
using platform::TProcessEntry;

class DataServerTest : public ::testing::Test {
protected:
    DataServerTest() {
        // The folder must exist first, since opening an output stream does not create directories.
        // The stream is a temporary, so the file is written and closed before the test body runs.
        platform::EnsureDirectory(platform::JoinPath(dir_.Path(), "Radio"));
        std::ofstream(platform::JoinPath(dir_.Path(), "Radio/Server.exe")) << "#!/bin/sh\n";
    }
    std::string At(const char* relative) const { return platform::JoinPath(dir_.Path(), relative); }
    testutil::TempDir dir_;
};

TEST_F(DataServerTest, WhatTheWindowDoesForEachSetting) {
    const std::vector<TProcessEntry> none;
    struct Case {
        bool radio;
        const char* setting;
        TServerStep step;
        const char* path;  // relative to the program folder, or null
    };
    // With the radio off the setting is not even looked at, so no path comes back. Both kinds of
    // slash must lead to the same file, and a missing file still returns its full path so that the
    // message can name it.
    const Case cases[] = {
        {false, "Radio\\Server.exe", TServerStep::None, nullptr},
        {true, "", TServerStep::NotSet, nullptr},
        {true, "Radio\\Server.exe", TServerStep::Start, "Radio/Server.exe"},
        {true, "Radio/Server.exe", TServerStep::Start, "Radio/Server.exe"},
        // The folder followed by the setting: a leading separator stays inside.
        {true, "\\Radio\\Server.exe", TServerStep::Start, "Radio/Server.exe"},
        {true, "Radio\\Absent.exe", TServerStep::Missing, "Radio/Absent.exe"},
        // A folder is not a program.
        {true, "Radio", TServerStep::Missing, "Radio"},
    };
    for (const Case& c : cases) {
        const desk::TServerPlan plan = desk::PlanDataServer(c.radio, c.setting, dir_.Path(), none);
        EXPECT_EQ(plan.Step, c.step) << c.setting;
        // A null path in the table means that the plan must leave its path empty.
        EXPECT_EQ(plan.Path, c.path ? At(c.path) : std::string()) << c.setting;
    }
    EXPECT_EQ(desk::PlanDataServer(true, "", dir_.Path(), none).Message,
              "Настройки программы не корректны.\r\nНе указан путь к программе сбора данных [Server].");
    EXPECT_EQ(desk::PlanDataServer(true, "Radio\\Absent.exe", dir_.Path(), none).Message,
              "Не корректно указан путь к программе сбора данных.\r\n" + At("Radio/Absent.exe") +
                  " файл не найден.");
}

// An entry holds a number, a name, an executable path and the command words. A match on one of the
// last three is enough, and letter case is ignored.
TEST_F(DataServerTest, ARunningCopyIsFoundByNameOrPathInAnyCase) {
    const std::string path = At("Radio/Server.exe");
    struct Case {
        TProcessEntry process;
        bool running;
        const char* what;
    };
    // When a shell runs the script, name and executable belong to the shell, and only the command
    // words give the script away. The last row uses the same shell and folder with another script,
    // so neither of those may count as a match.
    const Case cases[] = {
        {{1, "bash", "/usr/bin/bash", {"bash"}}, false, "another program"},
        {{2, "SERVER.EXE", "", {}}, true, "its name, other case"},
        {{3, "x", path, {}}, true, "its executable"},
        {{4, "x", "/opt/other/server.exe", {}}, true, "a file of that name elsewhere"},
        {{5, "sh", "/usr/bin/dash", {"/bin/sh", path}}, true, "a script: its path among the words"},
        {{6, "sh", "/usr/bin/dash", {"/bin/sh", At("Radio/Other.sh")}}, false, "another script"},
    };
    // Each case is checked twice, directly and through the plan, so that a running copy also turns
    // Start into Running.
    for (const Case& c : cases) {
        EXPECT_EQ(desk::ServerRunning(path, {c.process}), c.running) << c.what;
        const desk::TServerPlan plan = desk::PlanDataServer(true, "Radio\\Server.exe", dir_.Path(), {c.process});
        EXPECT_EQ(plan.Step, c.running ? TServerStep::Running : TServerStep::Start) << c.what;
    }
    // The kernel keeps 15 bytes of a name.
    const std::string longPath = At("Radio/DataCollectionServer");
    // "DataCollectionS" is the first 15 characters of the file name. The executable and the words
    // are empty, so the shortened name alone must be enough for a match.
    EXPECT_TRUE(desk::ServerRunning(longPath, {{7, "DataCollectionS", "", {}}}));
}

}  // namespace
