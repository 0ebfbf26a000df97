// What the polling thread puts on the line and what the stand gets back:
// set-points as value codes, the pressure following them, a failed write
// repeated, the status byte, the feed line of a module controller.
#include <array>
#include <cmath>
#include <thread>

#include "../SubscriberSpy.h"
#include "PollFixture.h"
#include "app/Vocabulary.h"

namespace polltest {
namespace {

TEST_F(PollTest, SetpointsReachTheControllerAsCodesAndThePressureFollows) {
    StartStand();
    ASSERT_EQ(sim->Control("set 49 pressure 4.0"), "ok");
    std::vector<std::thread::id> callers;
    standtest::TChannelSpy spy{[&](int c, int ch) {
        if (c == 0 && ch == 0) callers.push_back(std::this_thread::get_id());
        return true;
    }};
    stand.AddChannelSubscriber(&standtest::TChannelSpy::Call, &spy);

    stand::TChannel& ch = Channel(0, 0);
    ch.SetTarget(Target(5.0, 2.0, 0.3));
    ch.Active = 1;

    ASSERT_TRUE(Wait([&] { return ch.Regulator.SendSetpoints == 0; }));
    auto stats = sim->Stats("49");
    EXPECT_EQ(stats["codes"], "36408,14563,2184");  // 5.0, 2.0, 0.3 × 65535 / 9
    EXPECT_TRUE(Wait([&] { return std::fabs(ch.PressDevice.Filtered() - 5.0) < 0.05; }))
        << ch.PressDevice.Filtered();
    // The feed line comes with the measurement; flow is read too.
    EXPECT_NEAR(Controller(0).NmDevice.Filtered(), 7.75, 0.4);
    EXPECT_GT(ch.FlowDevice.Filtered(), 0.0);
    EXPECT_EQ(ch.LinkQuality(), 10);

    // Only active channels are polled; subscribers run on the main thread only.
    EXPECT_EQ(sim->Stats("50")["cmd25"], "0");
    ASSERT_FALSE(callers.empty());
    for (const auto& id : callers) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST_F(PollTest, FailedSetpointWriteIsRepeatedOnTheNextVisitBeforeTheMeasurement) {
    StartStand();
    struct Seen {
        uint8_t sendSetpoints;
        std::array<int, 10> history;
    };
    std::vector<Seen> seen;
    stand::TChannel& ch = Channel(0, 0);
    standtest::TChannelSpy spy{[&](int c, int n) {
        if (c == 0 && n == 0) seen.push_back({ch.Regulator.SendSetpoints.load(), ch.LinkHistory});
        return true;
    }};
    stand.AddChannelSubscriber(&standtest::TChannelSpy::Call, &spy);

    // Both attempts of the first write go unanswered.
    ASSERT_EQ(sim->Control("fault 49 silence *2"), "ok");
    ch.SetTarget(Target(3.0));
    ch.Active = 1;
    ASSERT_TRUE(Wait([&] { return seen.size() >= 2; }));

    // Visit 1: the write timed out (-2), the measurement came (1), the mark stays.
    EXPECT_EQ(seen[0].sendSetpoints, 1);
    EXPECT_EQ(seen[0].history[8], -2);
    EXPECT_EQ(seen[0].history[9], 1);
    // Visit 2: the write again (0) before the measurement (1), the mark cleared.
    EXPECT_EQ(seen[1].sendSetpoints, 0);
    EXPECT_EQ(seen[1].history[6], -2);
    EXPECT_EQ(seen[1].history[7], 1);
    EXPECT_EQ(seen[1].history[8], 0);
    EXPECT_EQ(seen[1].history[9], 1);
    auto stats = sim->Stats("49");
    EXPECT_EQ(stats["target"], "3.0000");
}

TEST_F(PollTest, SetpointChangedWhileTheOldOneIsOnTheLineIsStillSent) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.SetTarget(Target(3.0));
    ch.Active = 1;
    // Run the thread's synchronised calls one at a time until the write has
    // reached the device: its acknowledgement now waits for this thread.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sim->Stats("49")["cmd20"] == "0" && std::chrono::steady_clock::now() < deadline)
        platform::MainThread().Drain();
    ASSERT_EQ(sim->Stats("49")["target"], "3.0000");

    ch.SetTarget(Target(4.0));
    EXPECT_TRUE(Wait([&] { return sim->Stats("49")["codes"] == "29126,2184,2184"; }));  // 4.0
    EXPECT_TRUE(Wait([&] { return ch.Regulator.SendSetpoints == 0; }));
}

TEST_F(PollTest, OutputValueIsWrittenOnce) {
    StartStand();
    stand::TChannel& ch = Channel(0, 0);
    ch.Active = 1;
    ch.Regulator.SetOutput(2.5);
    ASSERT_TRUE(Wait([&] { return ch.Regulator.SendOutput == 0; }));
    auto stats = sim->Stats("49");
    EXPECT_EQ(stats["output"], "2.5000");  // code 18204
    ASSERT_TRUE(WaitPasses(2));
    EXPECT_EQ(sim->Stats("49")["cmd21"], "1");
}

// A five-channel controller answering at 1: its status byte's bit 0 is its
// own, and every channel counts that bit.
const char* const StatusAtOne =
    "[VOKT]\n"
    "TimOutRepeat=20\n"
    "CountRepeat=2\n"
    "[Controler0]\n"
    "ComPort=1\n"
    "Adress=1\n"
    "5Channel=1\n"
    "[Controler0_Channel0]\n"
    "Adr=1\n"
    "[Controler0_Channel1]\n"
    "Adr=2\n";

TEST_F(PollTest, StatusByteCountsTheControllersBitForEveryChannel) {
    StartStand(StatusAtOne);
    stand.SetReadStatus(true);
    stand::TChannel& first = Channel(0, 0);
    stand::TChannel& second = Channel(0, 1);
    first.Active = 1;
    ASSERT_TRUE(Wait([&] { return second.RashTest.Total >= 3; }));
    EXPECT_EQ(first.RashTest.Missing, 0);   // the device reports its bits set
    EXPECT_EQ(second.RashTest.Missing, 0);
    EXPECT_NE(sim->Stats("1")["cmdA9"], "0");

    // Only the second channel's own bit set: the controller's bit is clear,
    // and both channels count it missing.
    ASSERT_EQ(sim->Control("set 1 status 2"), "ok");
    const int missing = second.RashTest.Missing;
    EXPECT_TRUE(Wait([&] { return second.RashTest.Missing >= missing + 2; }));
    EXPECT_EQ(first.RashTest.Missing, second.RashTest.Missing);
}

TEST_F(PollTest, ModuleControllerReadsItsFeedLineModuleOncePerPass) {
    StartStand();
    stand::TChannel& ch = Channel(1, 0);
    ch.Active = 1;
    ASSERT_TRUE(Controller(1).ModuleMode());
    ASSERT_TRUE(Wait([&] {
        return !app::IsNoValue(ch.PressDevice.LastValue) && !app::IsNoValue(Controller(1).NmDevice.LastValue);
    }));
    EXPECT_NEAR(Controller(1).NmDevice.Filtered(), 7.75, 0.4);
    EXPECT_NE(sim->Stats("4")["cmd25"], "0");  // the feed-line module, not itself active
    EXPECT_EQ(sim->Stats("3")["cmd25"], "0");

    // A module answers flow and pressure only: six bytes are a whole reply,
    // five are not.
    ASSERT_EQ(sim->Control("fault 2 short 6"), "ok");
    ASSERT_TRUE(WaitPasses(3));
    const int errors = ch.LinkErrors;
    ASSERT_TRUE(WaitPasses(3));
    EXPECT_EQ(ch.LinkErrors, errors);
    EXPECT_FALSE(app::IsNoValue(ch.PressDevice.LastValue));

    ASSERT_EQ(sim->Control("fault 2 short 5"), "ok");
    EXPECT_TRUE(Wait([&] { return ch.LinkErrors >= errors + 2 && ch.LastLinkError == -1; }));
    EXPECT_TRUE(app::IsNoValue(ch.PressDevice.LastValue));
}

}  // namespace
}  // namespace polltest
