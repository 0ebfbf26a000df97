/*
 * Checks that loading changes just the values found in the section and that logging follows its
 * switch.
 */
#include "app/UdpConnect.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testutil/TempDir.h"

using namespace app;

namespace {

TEST(UdpConnect, LoadsItsSectionAndLogsWhenAsked) {
    testutil::TempDir dir;
    TUdpConnect net;
    EXPECT_FALSE(net.Load(dir.File("none.ini")));
    EXPECT_EQ(net.Host, "127.0.0.1");
    EXPECT_EQ(net.Port, 1000);
    // Load gets no section name in this test, so its default has to be NetConnect.
    const std::string path = dir.Write("config.ini", "[NetConnect]\r\nIpAddresManager=10.1.2.3\r\nSaveLog=0\r\n");
    EXPECT_TRUE(net.Load(path));
    EXPECT_EQ(net.Host, "10.1.2.3");
    EXPECT_EQ(net.Port, 1000);  // missing: kept
    std::vector<std::string> logged;
    // Joining kind and text lets one string check both: Log passes kind 2.
    net.OnLog = [&](int kind, const std::string& t) { logged.push_back(std::to_string(kind) + t); };
    net.Log("off");
    net.SaveLog = true;
    net.Log("on");
    EXPECT_EQ(logged, std::vector<std::string>{"2on"});
}

}  // namespace
