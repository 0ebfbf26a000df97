// The thread's life around the polling: ports that do not exist, the emulated
// stand, queued service commands, the link test, the shutdown pass.
#include <cmath>

#include "../SubscriberSpy.h"
#include "PollFixture.h"
#include "app/Vocabulary.h"
#include "hdlc.h"
#include "platform/Clock.h"

namespace polltest {
namespace {

// Ports the machine does not have (no comN link, no /dev/ttyS199).
const char* const AbsentPorts =
    "[Controler0]\n"
    "ComPort=200\n"
    "Adress=48\n"
    "5Channel=1\n"
    "[Controler0_Channel0]\n"
    "Adr=1\n"
    "[Controler1]\n"
    "ComPort=201\n"
    "5Channel=0\n"
    "[Controler1_Channel0]\n"
    "Adr=1\n";

class PollNoPortsTest : public PollTest {
protected:
    void SetUp() override {
        PollTest::SetUp();
        sim::testing::WriteStationConfig(dir.Path(), AbsentPorts);
        ::setenv("OVIT_COM_DIR", dir.Path().c_str(), 1);
    }
};

TEST_F(PollNoPortsTest, PortsThatDoNotExistStillSetReadyAndEndTheThread) {
    int calls = 0;
    standtest::TChannelSpy spy{[&](int, int) { return ++calls > 0; }};
    stand.AddChannelSubscriber(&standtest::TChannelSpy::Call, &spy);
    StartThread();
    Channel(0, 0).Active = 1;
    EXPECT_TRUE(Wait([&] { return thread->Ended(); }));
    EXPECT_EQ(Controller(0).PortOpen, 0);
    EXPECT_EQ(Controller(1).PortOpen, 0);
    EXPECT_EQ(Controller(0).LinkState, -6);
    EXPECT_EQ(calls, 0);
    thread->Stop();  // nothing left to stop
}

TEST_F(PollNoPortsTest, EmulatedStandRunsWithoutPorts) {
    stand.VoktEmul = true;
    StartThread();
    EXPECT_EQ(Controller(0).PortOpen, 1);
    EXPECT_EQ(Controller(1).PortOpen, 1);
    stand::TChannel& ch = Channel(0, 0);
    ch.SetTarget(Target(5.0));
    ch.Active = 1;

    ASSERT_TRUE(Wait([&] { return ch.FlowDevice.LastRaw == 1500; }));
    EXPECT_GE(Controller(0).NmDevice.LastRaw, 2700);
    EXPECT_LE(Controller(0).NmDevice.LastRaw, 3200);
    // From an empty pipe a quarter of the way to the target in the first second.
    EXPECT_TRUE(Wait([&] { return ch.PressDevice.Filtered() > 1.0; })) << ch.PressDevice.Filtered();
    EXPECT_LT(ch.PressDevice.Filtered(), 5.05);
    EXPECT_EQ(ch.LinkQuality(), 10);

    thread->Stop();
    EXPECT_EQ(Controller(0).PortOpen, 0);
    EXPECT_EQ(Controller(1).PortOpen, 0);
}

TEST_F(PollTest, QueuedCommandIsSentForAControllerWithNoActiveChannel) {
    StartStand();
    std::vector<int> replies;
    stand.SetOnCommandReply([&](int c) { replies.push_back(c); });

    Controller(0).QueueCommand(0xA9, {});
    ASSERT_TRUE(Wait([&] { return replies.size() == 1; }));
    EXPECT_EQ(replies[0], 0);
    EXPECT_EQ(Controller(0).CommandPending, 0);
    stand::TCommandReply reply = Controller(0).TakeReply();
    EXPECT_EQ(reply.Result, HDLC_DATA);
    EXPECT_EQ(reply.Bytes.size(), 3u);

    // A silent device still gets its answer to the service terminal: the error.
    ASSERT_EQ(sim->Control("fault 48 silence"), "ok");
    Controller(0).QueueCommand(0xA9, {});
    ASSERT_TRUE(Wait([&] { return replies.size() == 2; }));
    reply = Controller(0).TakeReply();
    EXPECT_EQ(reply.Result, HDLC_TIMEOUT);
    EXPECT_TRUE(reply.Bytes.empty());
}

TEST_F(PollTest, LinkTestCountsRequestsAndRepliesThenPollingGoesOn) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.Active = 1;
    ASSERT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }));

    int sent = -1, ok = -1;
    double percent = -1;
    stand.LinkTest.StartTest(1, 0, [&](int s, int o, double p) { sent = s, ok = o, percent = p; }, 300);
    ASSERT_TRUE(Wait([&] { return sent >= 0; }));
    EXPECT_GT(sent, 0);
    // A healthy device answers (a loaded machine may miss the 70 ms now and then).
    EXPECT_GT(ok, 0);
    EXPECT_LE(ok, sent);
    EXPECT_DOUBLE_EQ(percent, ok * 100.0 / sent);
    EXPECT_EQ(stand.LinkTest.Start, -1);
    // The test asked channel 1's device (50) only.
    EXPECT_EQ(sim->Stats("50")["cmd25"], std::to_string(sent));

    const int before = ch.LinkErrors;
    ch.PressDevice.LastValue = app::NoValue;
    EXPECT_TRUE(Wait([&] { return !app::IsNoValue(ch.PressDevice.LastValue); }));
    EXPECT_EQ(ch.LinkErrors, before);
}

TEST_F(PollTest, LinkTestOnASilentChannelReportsNothingReceived) {
    StartStand();
    ASSERT_EQ(sim->Control("fault 50 silence"), "ok");
    int sent = -1, ok = -1;
    double percent = -1;
    stand.LinkTest.StartTest(1, 0, [&](int s, int o, double p) { sent = s, ok = o, percent = p; }, 500);
    ASSERT_TRUE(Wait([&] { return sent >= 0; }));
    EXPECT_GT(sent, 0);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(percent, 0.0);
    EXPECT_EQ(stand.LinkTest.Start, -1);
    // Every request reached the silent device (the first one still with
    // the normal attempts, so the device may count one more).
    EXPECT_GE(std::stoi(sim->Stats("50")["cmd25"]), sent);
}

TEST_F(PollTest, LinkTestNamingAMissingControllerNeverRunsAndPollingGoesOn) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.Active = 1;
    bool reported = false;
    stand.LinkTest.StartTest(0, 5, [&](int, int, double) { reported = true; }, 200);
    const int64_t start = stand.LinkTest.Start;
    // Long past the test's time the channel is still polled as usual.
    ASSERT_TRUE(Wait([&] { return platform::GetTick64() > uint64_t(start) + 600; }));
    ASSERT_TRUE(WaitPasses(2));
    EXPECT_FALSE(reported);
    EXPECT_EQ(stand.LinkTest.Start, start);
    EXPECT_EQ(stand.LinkTest.Sent, 0);
    EXPECT_FALSE(app::IsNoValue(ch.PressDevice.LastValue));
    EXPECT_EQ(ch.LinkErrors, 0);
    EXPECT_EQ(sim->Stats("50")["cmd25"], "0");
}

TEST_F(PollTest, ShutdownPassLeavesEveryEnabledChannelAtTheBasePressureAndClosesThePorts) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.SetTarget(Target(3.0));
    ch.Active = 1;
    ASSERT_TRUE(Wait([&] { return ch.Regulator.SendSetpoints == 0; }));

    thread->Stop();
    EXPECT_TRUE(thread->Ended());
    // Active or not, every enabled channel of an open port: 5.0 at rates 0.9.
    for (const char* address : {"49", "50", "2", "3", "4"}) {
        SCOPED_TRACE(address);
        auto stats = sim->Stats(address);
        EXPECT_EQ(stats["codes"], "36408,6553,6553");
    }
    EXPECT_EQ(sim->Stats("51").count("codes"), 0u);  // disabled
    EXPECT_EQ(Controller(0).PortOpen, 0);
    EXPECT_EQ(Controller(1).PortOpen, 0);
    // The library has let go of both ports.
    for (int port : {1, 2}) {
        uint8_t* reply = nullptr;
        int32_t length = 0;
        EXPECT_EQ(_hdlcSendDataDll(port, 49, 0x25, nullptr, 0, &reply, &length), HDLC_PORTNOOPEN) << port;
    }
}

}  // namespace
}  // namespace polltest
