// The request counter of the radio thread against a scripted server: the
// server's NSEND is the count both sides go on from, and the count wraps
// after its limit.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "LoopbackServer.h"
#include "platform/MainThread.h"
#include "radio/UdpThread.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace {

using namespace std::chrono_literals;
using radiotest::LoopbackServer;

TEST(UdpThreadCounter, TheRepliesCountIsTheOneTheNextRequestGoesOnFrom) {
    platform::MainThread().SetMainThreadHere();
    // Each request is answered with the NSEND given here, whatever it said.
    const std::vector<std::string> replies = {
        "NSEND=500#COMMAND=OFFALLMI#PARAMS=true#",
        "NSEND=2147483644#COMMAND=WAYS#PARAMS=HEAD=1;3*END=2;4#",  // the limit: the next one is 0
        "NSEND=41#ADRMI=2#COMMAND=GET_LASTDATA#PARAMS=DATA=MINOTUPDATED#",
        "NSEND=42#ADRMI=2#COMMAND=GET_LASTDATA#PARAMS=DATA=MINOTUPDATED#",
    };
    std::mutex lock;
    std::vector<std::string> requests;
    LoopbackServer server([&](int fd) {
        for (;;) {
            const std::string request = LoopbackServer::ReadRequest(fd);
            if (request.empty()) return;  // the thread went away
            size_t n = 0;
            {
                std::lock_guard guard(lock);
                requests.push_back(request);
                n = requests.size();
            }
            if (n <= replies.size()) LoopbackServer::Send(fd, replies[n - 1] + std::string(1, '\0'));
        }
    });

    testutil::TempDir dir;
    stand::TVOKT stand;
    ASSERT_TRUE(stand.Load(dir.Write("config.ini", "[Controler0]\nComPort=2\n[Controler0_Channel0]\nAdr=1\n")));
    stand.Net.Host = "127.0.0.1";
    stand.Net.Port = server.Port();
    stand.Net.SaveLog = false;
    stand::TChannel& ch = *stand.GetChannel(0, 0);
    ch.UseBlocks = 1;
    ch.Blocks.Tail.Address = 2;  // the head has none and is skipped

    radio::TUdpThreadOptions options;
    options.EnableRadio = true;
    radio::TUdpThread thread(stand, options);
    thread.Start();
    const auto count = [&] {
        std::lock_guard guard(lock);
        return requests.size();
    };
    ASSERT_TRUE(platform::MainThread().WaitDraining([&] { return count() >= 4; }, 10s));
    thread.Stop();

    std::lock_guard guard(lock);
    EXPECT_EQ(requests[0], "NSEND=1#COMMAND=OFFALLMI#");
    EXPECT_EQ(requests[1], "NSEND=501#COMMAND=WAYS#");
    EXPECT_EQ(requests[2], "NSEND=0#ADRMI=2#COMMAND=GET_LASTDATA#");
    EXPECT_EQ(requests[3], "NSEND=42#ADRMI=2#COMMAND=GET_LASTDATA#");
}

}  // namespace
