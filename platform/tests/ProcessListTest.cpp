#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/Process.h"
#include "platform/ProcessList.h"

namespace {

// A program started here shows in the list by its name, its executable and
// its command line.
TEST(ProcessList, ListsAStartedProgramAndThisOne) {
    platform::TChildProcess child;
    ASSERT_TRUE(child.Start("/bin/sleep", {"30"}));
    const std::vector<platform::TProcessEntry> list = platform::RunningProcesses();
    const platform::TProcessEntry* found = nullptr;
    bool self = false;
    for (const platform::TProcessEntry& p : list) {
        if (p.Pid == child.Pid())
            found = &p;
        self = self || p.Pid == int(::getpid());
    }
    EXPECT_TRUE(self);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->Name, "sleep");
    EXPECT_NE(found->ExePath.find("sleep"), std::string::npos) << found->ExePath;
    EXPECT_EQ(found->Words, (std::vector<std::string>{"/bin/sleep", "30"}));
    child.Terminate(5000);
}

}  // namespace
