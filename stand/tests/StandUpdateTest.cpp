/*
 * Checks the running stand: how measurements, block data, status bits and command replies reach
 * the controllers and channels, and how set-points are worked out. UpdateChannel() feeds the raw
 * numbers to the devices, drives the set-point logic of the channel and tells the subscribers, at
 * most once in 900 ms for each channel. SetTarget() prepares the regulator; later measurements
 * finish a fast drop or let the PID shift the target. A manual clock makes the intervals exact, so
 * a test has to advance it before it expects another call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../curves/tests/TestIni.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"
#include "SubscriberSpy.h"

namespace {

using stand::TChannel;
using stand::TVOKT;

// A stand of two controllers on ports 2 and 5: three channels, then one.
class StandUpdateTest : public ::testing::Test {
protected:
    // Builds the stand from a fresh file for each test. Controller 0 is a five-channel one at
    // address 0; controller 1 is made of modules, with ChannelNM=0 pointing to its channel 0 for
    // the feed line.
    StandUpdateTest() : guard_(clock_) {
        const std::string path = testutil::WriteIni(dir_,
            "[Controler0]\nComPort=2\n5Channel=1\nAdress=0\nDirection=3\n"
            "[Controler0_Channel0]\nAdr=1\n[Controler0_Channel1]\nAdr=2\n[Controler0_Channel2]\nAdr=3\n"
            "[Controler1]\nComPort=5\nChannelNM=0\nDirection=1\n"
            "[Controler1_Channel0]\nAdr=4\n");
        EXPECT_TRUE(stand_.Load(path));
    }
    // Dereferences without a check, so the pair has to exist in the file above.
    TChannel& Channel(int c, int ch) { return *stand_.GetChannel(c, ch); }
    // Sends one poll with a fixed flow count of 1500, a feed line at 6.0 and the given pressure.
    // Raw counts are whole numbers, so results come back slightly off and are compared with a
    // tolerance of 0.002.
    void Measure(int c, int ch, double pressure) {
        stand_.UpdateChannel(c, ch, 1500, stand::PressureToRaw(6.0), stand::PressureToRaw(pressure));
    }

    testutil::TempDir dir_;
    platform::ManualClock clock_{1000000};
    platform::ScopedClock guard_;
    TVOKT stand_;
};

TEST_F(StandUpdateTest, UpdateFeedsTheDevicesAndTheFeedLine) {
    Measure(1, 0, 5.0);
    TChannel& ch = Channel(1, 0);
    EXPECT_NEAR(ch.PressDevice.Filtered(), 5.0, 0.002);
    // Flow runs from 150 at raw 825.552 to 3000 at 4127.76, a span of 3302.208 counts; raw 1500
    // gives about 732.
    EXPECT_DOUBLE_EQ(ch.FlowDevice.Filtered(), (1500 - 825.552) / 3302.208 * 2850 + 150);
    EXPECT_NEAR(stand_.GetController(1)->NmDevice.Filtered(), 6.0, 0.002);
    // Lost readings arrive as -10 and stay -10.
    stand_.UpdateChannel(1, 0, -10, -10, -10);
    // One lost reading shows at once: with two samples received the median is still the latest
    // one.
    EXPECT_DOUBLE_EQ(ch.PressDevice.Filtered(), -10.0);
    EXPECT_DOUBLE_EQ(stand_.GetController(1)->NmDevice.LastValue, -10.0);
}

TEST_F(StandUpdateTest, SubscribersAreThrottledPerChannel) {
    std::vector<std::pair<int, int>> calls;
    standtest::TChannelSpy spy{[&](int c, int ch) {
        calls.emplace_back(c, ch);
        return true;
    }};
    stand_.AddChannelSubscriber(&standtest::TChannelSpy::Call, &spy);
    Measure(0, 0, 5.0);
    clock_.Advance(100);
    Measure(0, 0, 5.0);               // 100 ms later: not told
    Measure(0, 1, 5.0);               // another channel has its own interval
    EXPECT_EQ(calls.size(), 2u);
    clock_.Advance(799);
    Measure(0, 0, 5.0);
    EXPECT_EQ(calls.size(), 2u);
    clock_.Advance(1);
    Measure(0, 0, 5.0);               // 900 ms after the first round
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1], std::make_pair(0, 1));
    stand_.UpdateChannel(0, 7, 0, 0, 0);   // no such channel
    stand_.UpdateChannel(9, 0, 0, 0, 0);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(StandUpdateTest, ASlowRoundShortensTheNextInterval) {
    int calls = 0;
    standtest::TChannelSpy spy{[&](int, int) {
        ++calls;
        // The interval counts from the start of a round, not from its end: 300 ms spent here and
        // 600 ms afterwards make the 900.
        clock_.Advance(300);  // a subscriber that costs 300 ms
        return true;
    }};
    stand_.AddChannelSubscriber(&standtest::TChannelSpy::Call, &spy);
    Measure(0, 0, 5.0);
    clock_.Advance(599);
    Measure(0, 0, 5.0);
    EXPECT_EQ(calls, 1);
    clock_.Advance(1);
    Measure(0, 0, 5.0);               // 600 ms after the round ended
    EXPECT_EQ(calls, 2);
}

// Two functions of one owner, as an object subscribing two of its methods.
struct TTwoMethods {
    char Name;
    std::vector<std::string>* Log;
    static bool First(void* self, int, int) { return Note(self, '1'); }
    static bool Second(void* self, int, int) { return Note(self, '2'); }
    // Recovers the owner from the untyped pointer and logs its name with the digit of the
    // function, so a1 is First called for a.
    static bool Note(void* self, char which) {
        auto* o = static_cast<TTwoMethods*>(self);
        o->Log->push_back(std::string{o->Name, which});
        return true;
    }
};

TEST_F(StandUpdateTest, SubscribersRunInOrderAndRemoveMatchesFunctionAndOwner) {
    std::vector<std::string> log;
    TTwoMethods a{'a', &log}, b{'b', &log};
    stand_.AddChannelSubscriber(&TTwoMethods::First, &a);
    stand_.AddChannelSubscriber(&TTwoMethods::First, &b);
    stand_.AddChannelSubscriber(&TTwoMethods::Second, &a);
    stand_.AddChannelSubscriber(&TTwoMethods::First, &a);  // duplicates are kept
    // Clears the log, moves past the 900 ms interval and measures once, so the returned copy holds
    // a single round of calls.
    const auto round = [&] {
        log.clear();
        clock_.Advance(1000);
        Measure(0, 0, 5.0);
        return log;
    };
    using L = std::vector<std::string>;
    EXPECT_EQ(round(), (L{"a1", "b1", "a2", "a1"}));
    // The owner's other function stays; only the matching pair goes.
    stand_.RemoveChannelSubscriber(&TTwoMethods::Second, &a);
    EXPECT_EQ(round(), (L{"a1", "b1", "a1"}));
    // The first equal entry goes, its duplicate stays.
    stand_.RemoveChannelSubscriber(&TTwoMethods::First, &a);
    EXPECT_EQ(round(), (L{"b1", "a1"}));
    // Not subscribed (this function for this owner): nothing happens.
    stand_.RemoveChannelSubscriber(&TTwoMethods::Second, &b);
    EXPECT_EQ(round(), (L{"b1", "a1"}));
}

TEST_F(StandUpdateTest, SetTargetTable) {
    // The request lists, in order: fast, keep the correction state, target, rise rate, fall rate,
    // no correction. The target column is what the regulator should receive, and waitSeconds is
    // the distance to it divided by the matching rate.
    struct Case {
        const char* why;
        double level;
        stand::TTargetRequest request;
        double target;
        bool moveDown;
        bool correction;
        double waitSeconds;
    };
    // A fast drop aims below the request by the channel's MoveDownError, 0.3 by default: 3.5
    // becomes 3.2, reached from 5.0 in 1.8 / 0.3 = 6 s. With a request of 0.2 that would go below
    // zero, so the target stays as asked. A rise is not shifted, and a level of -10 is taken as 0,
    // giving 5.0 / 0.5 = 10 s.
    const Case cases[] = {
        {"fast drop undershoots", 5.0, {true, false, 3.5, 0.3, 0.3, false}, 3.2, true, true, (5.0 - 3.2) / 0.3},
        {"slow drop does not", 5.0, {false, false, 3.5, 0.3, 0.3, false}, 3.5, false, true, 1.5 / 0.3},
        {"no correction: exact", 5.0, {true, false, 3.5, 0.3, 0.3, true}, 3.5, false, false, 1.5 / 0.3},
        {"target below MoveDownError", 5.0, {true, false, 0.2, 0.3, 0.5, false}, 0.2, false, true, 4.8 / 0.5},
        {"rise", 2.0, {true, false, 5.0, 0.5, 0.3, false}, 5.0, false, true, 3.0 / 0.5},
        {"no reading counts as 0", -10.0, {true, false, 5.0, 0.5, 0.3, false}, 5.0, false, true, 5.0 / 0.5},
    };
    for (const Case& c : cases) {
        TChannel& ch = Channel(0, 0);
        // With a window of 1 the level of this case replaces that of the previous one at once.
        ch.PressDevice.SetWindow(1);
        ch.PressDevice.AddSample(-1, c.level == -10.0 ? -10.0 : stand::PressureToRaw(c.level));
        // The flag is cleared and the integral filled beforehand, so the checks below see the
        // change made by SetTarget().
        ch.Regulator.SendSetpoints = 0;
        ch.Pid.Integral = 1.0;
        ch.SetTarget(c.request);
        EXPECT_NEAR(ch.Regulator.Target, c.target, 0.002) << c.why;
        EXPECT_EQ(bool(ch.Regulator.MoveDown), c.moveDown) << c.why;
        EXPECT_EQ(ch.Pid.RunEnable, c.correction) << c.why;
        EXPECT_EQ(ch.Regulator.Correlator.Enabled, c.correction) << c.why;
        EXPECT_TRUE(ch.Regulator.SendSetpoints) << c.why;
        EXPECT_DOUBLE_EQ(ch.Pid.Base, ch.Regulator.Target) << c.why;
        EXPECT_NEAR(ch.Pid.TimeNoCorection, c.waitSeconds, 0.01) << c.why;
        EXPECT_DOUBLE_EQ(ch.Pid.Integral, 0.0) << c.why;
        EXPECT_EQ(ch.Regulator.SetTime, clock_.NowMs()) << c.why;
        EXPECT_DOUBLE_EQ(ch.Regulator.RiseRate, c.request.RiseRate);
        EXPECT_DOUBLE_EQ(ch.Regulator.FallRate, c.request.FallRate);
    }
}

TEST_F(StandUpdateTest, SetTargetGoesThroughTheRegulatorCurveAndKeepLeavesCorrection) {
    TChannel& ch = Channel(0, 0);
    ch.Regulator.Correlator.Curves.Add({0.0, {0.1, 1.0}});
    // The level has to be above the target, or the request would not count as a drop.
    Measure(0, 0, 5.0);
    ch.SetTarget({true, false, 3.5, 0.3, 0.3, false});
    // The curve adds 0.1 to the request of 3.5 and the fast drop takes off 0.3.
    EXPECT_NEAR(ch.Regulator.Target, 3.6 - 0.3, 1e-12);
    ch.SetTarget({false, false, 3.5, 0.3, 0.3, true});
    EXPECT_NEAR(ch.Regulator.Target, 3.5, 1e-12);
    ch.SetTarget({false, true, 4.0, 0.3, 0.3, false});  // keep: still off
    EXPECT_NEAR(ch.Regulator.Target, 4.0, 1e-12);
    EXPECT_FALSE(ch.Pid.RunEnable);
    // A negative set-point becomes 0.
    ch.Regulator.Correlator.Enabled = true;
    ch.Regulator.Correlator.Curves.Clear();
    ch.Regulator.Correlator.Curves.Add({0.0, {-1.0, 1.0}});
    // The curve gives 0.5 - 1.0 = -0.5, which is raised to 0. Keep would leave the curve off,
    // hence the switch by hand above.
    ch.SetTarget({false, true, 0.5, 0.3, 0.3, false});
    EXPECT_DOUBLE_EQ(ch.Regulator.Target, 0.0);
    // Zero rates: the change takes for ever, nothing is corrected meanwhile.
    ch.SetTarget({false, true, 4.0, 0.0, 0.0, false});
    EXPECT_GT(ch.Pid.TimeNoCorection, 1e9);
}

TEST_F(StandUpdateTest, FastDropIsRaisedAgainWhenThePressureArrives) {
    TChannel& ch = Channel(0, 0);
    ch.Pid.RunEnable = false;
    Measure(0, 0, 5.0);
    ch.SetTarget({true, true, 3.5, 0.3, 0.3, false});
    ASSERT_TRUE(ch.Regulator.MoveDown);
    ch.Regulator.SendSetpoints = 0;
    Measure(0, 0, 4.0);
    stand_.UpdateChannel(0, 0, 1500, 0, -10);  // a lost reading is not a low pressure
    EXPECT_TRUE(ch.Regulator.MoveDown);
    EXPECT_FALSE(ch.Regulator.SendSetpoints);
    // 3.45 is below the requested 3.5, so the drop has arrived and the set-point goes from 3.2
    // back up to 3.5.
    Measure(0, 0, 3.45);
    EXPECT_FALSE(ch.Regulator.MoveDown);
    EXPECT_NEAR(ch.Regulator.Target, 3.5, 1e-12);
    EXPECT_DOUBLE_EQ(ch.Pid.Base, ch.Regulator.Target);
    EXPECT_TRUE(ch.Regulator.SendSetpoints);
}

TEST_F(StandUpdateTest, PidShiftsTheSetPointAfterTheExpectedTime) {
    TChannel& ch = Channel(0, 0);
    Measure(0, 0, 4.0);
    ch.SetTarget({false, false, 5.0, 0.5, 0.5, false});  // 2 s to get there
    ch.Regulator.SendSetpoints = 0;
    // 1900 ms is inside the 2 s allowed for the change, (5.0 - 4.0) / 0.5, so the remaining error
    // of 0.1 is left alone.
    clock_.Advance(1900);
    Measure(0, 0, 4.9);
    EXPECT_FALSE(ch.Regulator.SendSetpoints);
    clock_.Advance(200);
    Measure(0, 0, 4.9);
    EXPECT_TRUE(ch.Regulator.SendSetpoints);
    // The shift is a tenth of the remaining error, about 0.01. The filtered value is used because
    // 4.9 was rounded to a whole raw count.
    EXPECT_NEAR(ch.Regulator.Target, 5.0 + 0.1 * (5.0 - ch.PressDevice.Filtered()), 1e-9);
}

TEST_F(StandUpdateTest, LinkHistoryAndQuality) {
    TChannel& ch = Channel(0, 0);
    EXPECT_EQ(ch.LinkQuality(), 10);
    const int results[] = {1, -2, 0, -3, -3};
    for (int r : results) ch.RecordLinkResult(r);
    // Three of the five results are negative and cost one point each; 0 and 1 are not errors.
    EXPECT_EQ(ch.LinkQuality(), 7);
    EXPECT_EQ(ch.LastLinkError, -3);
    EXPECT_EQ(ch.LinkErrors, 3);
    EXPECT_EQ(ch.LinkHistory.back(), -3);
    // The history has ten places with the newest at the back, so five results fill places 5 to 9
    // and the first lands at 5.
    EXPECT_EQ(ch.LinkHistory[5], 1);
    for (int i = 0; i < 10; ++i) ch.RecordLinkResult(-2);
    EXPECT_EQ(ch.LinkQuality(), 0);
    ch.ClearLinkError();
    EXPECT_EQ(ch.LastLinkError, 0);
    EXPECT_EQ(ch.LinkErrors, 0);
}

TEST_F(StandUpdateTest, PortsDirectionsAndReadiness) {
    EXPECT_EQ(stand_.PortCount(), 2);
    EXPECT_EQ(stand_.FirstPort(), 2);
    EXPECT_EQ(stand_.NextPort(), 5);
    // FirstPort() starts the walk and NextPort() continues it until -1; the position is kept in
    // the stand, so two walks cannot be interleaved.
    EXPECT_EQ(stand_.NextPort(), -1);
    EXPECT_EQ(stand_.DirectionCount(), 2);
    // Directions come in the order of the controllers, not of the numbers: 3 before 1.
    EXPECT_EQ(stand_.FirstDirection(), 3);
    EXPECT_EQ(stand_.NextDirection(), 1);
    EXPECT_EQ(stand_.NextDirection(), -1);

    EXPECT_FALSE(stand_.PortReady(2));
    EXPECT_FALSE(stand_.PortReady(9));       // nobody uses it
    stand_.SetPortOpen(2, true);
    EXPECT_TRUE(stand_.PortReady(2));
    EXPECT_EQ(stand_.GetController(0)->LinkState, 0);
    stand_.SetPortOpen(5, false);
    EXPECT_EQ(stand_.GetController(1)->LinkState, -6);
    EXPECT_FALSE(stand_.PortReady(5));
    // Emulation makes a closed port count as ready, but the port still has to belong to a
    // controller.
    stand_.VoktEmul = true;
    EXPECT_TRUE(stand_.PortReady(5));
    EXPECT_FALSE(stand_.PortReady(9));
}

TEST_F(StandUpdateTest, ModuleControllerFeedLine) {
    stand::TController& modules = *stand_.GetController(1);
    EXPECT_EQ(modules.NmAddress(), 5);       // base 1 + Adr 4
    EXPECT_FALSE(modules.ModuleMode());      // nothing active
    Channel(1, 0).Active = 1;
    EXPECT_TRUE(modules.ModuleMode());
    EXPECT_EQ(stand_.ActiveChannel(1), 0);
    EXPECT_EQ(stand_.ActiveChannel(0), -1);
    // A hidden channel does not count as active, even though its Active is still 1.
    Channel(1, 0).Visible = 0;
    EXPECT_FALSE(modules.AnyActive());
    EXPECT_EQ(stand_.GetController(0)->NmAddress(), 0);
}

TEST_F(StandUpdateTest, QueuedCommandAndItsReply) {
    stand::TController& c = *stand_.GetController(0);
    std::vector<int> told;
    stand_.SetOnCommandReply([&](int controller) { told.push_back(controller); });
    c.QueueCommand(0x30, {1, 2});
    EXPECT_TRUE(c.CommandPending);
    // The queued bytes are the controller's address 0, the command and then its data.
    EXPECT_EQ(c.GetQueuedCommand(), (std::vector<uint8_t>{0, 0x30, 1, 2}));
    EXPECT_FALSE(c.TakeReply().HasReply);
    stand_.StoreReply(0, 1, {7, 8});
    stand_.StoreReply(4, 1, {});              // no such controller
    EXPECT_EQ(told, std::vector<int>{0});
    const stand::TCommandReply reply = c.TakeReply();
    EXPECT_TRUE(reply.HasReply);
    EXPECT_EQ(reply.Result, 1);
    EXPECT_EQ(reply.Bytes, (std::vector<uint8_t>{7, 8}));
    EXPECT_EQ(c.LinkState, 1);
    EXPECT_FALSE(c.TakeReply().HasReply);     // taken once
}

TEST_F(StandUpdateTest, StatusBitOfTheControllersAddressCountsForEveryChannel) {
    // Controller 1 (modules) answers at 1, so bit 0 is its own; controller 0
    // answers at 0, which has no bit: every read of it counts as missing.
    const auto missing = [&](int c) {
        std::vector<int> counts;
        for (const auto& ch : stand_.GetController(c)->Channels) counts.push_back(ch->RashTest.Missing);
        return counts;
    };
    // Bit n stands for address n + 1, so 0x01 is address 1.
    stand_.UpdateStatus(1, 0x01);
    EXPECT_EQ(missing(1), std::vector<int>{0});
    stand_.UpdateStatus(1, 0x02);             // another address's bit: this one is missing
    EXPECT_EQ(missing(1), std::vector<int>{1});
    stand_.UpdateStatus(0, 0xFF);
    EXPECT_EQ(missing(0), (std::vector<int>{1, 1, 1}));
    stand_.UpdateStatus(3, 0xFF);             // no such controller
    // Total counts the reads, found or missing: one for controller 0 and two for controller 1.
    EXPECT_EQ(Channel(0, 2).RashTest.Total, 1);
    EXPECT_EQ(Channel(1, 0).RashTest.Total, 2);
    stand_.ResetRashTests();
    EXPECT_EQ(Channel(1, 0).RashTest.Total, 0);
    EXPECT_EQ(Channel(1, 0).RashTest.Missing, 0);
}

TEST_F(StandUpdateTest, BlockUpdatesAndLookups) {
    struct Call { int c, ch; bool curve, value; int block; };
    std::vector<Call> calls;
    standtest::TBlockSpy spy{[&](int c, int ch, bool curve, bool value, int b) {
        calls.push_back({c, ch, curve, value, b});
    }};
    stand_.AddBlockSubscriber(&standtest::TBlockSpy::Call, &spy);
    TChannel& ch = Channel(0, 1);
    ch.Blocks.Head.Address = 12;
    ch.Blocks.Tail.Address = 34;
    stand::TMiValues curve;
    curve.AddPoint(false, 1.0, 0.5);
    // Block 1 is the tail and 0 the head. Block values are scaled by ten, so 0.48 is kept as 4.8
    // and the curve point 0.5 as 5.0.
    stand_.UpdateBlock(0, 1, 1, curve, 4000, 77.0, 0.48, 9, 1150);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].curve && calls[0].value);
    EXPECT_EQ(calls[0].block, 1);
    EXPECT_DOUBLE_EQ(ch.Blocks.Tail.LastValue, 4.8);
    EXPECT_EQ(ch.Blocks.Tail.Battery, 43);
    EXPECT_EQ(ch.Blocks.Tail.Extra, 9);
    EXPECT_EQ(ch.Blocks.Tail.StendBy.WaveTime, 4000);
    ASSERT_EQ(ch.Blocks.Tail.Curve.Count(), 1);
    EXPECT_DOUBLE_EQ(ch.Blocks.Tail.Curve.GetPoint(0)->Value, 5.0);

    // An empty curve and a value of -10 bring nothing new, yet the subscriber is called, with both
    // flags off.
    stand_.UpdateBlock(0, 1, 0, stand::TMiValues(), -1, 0, -10, 5, 1300);  // the head: its own interval
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_FALSE(calls[1].curve || calls[1].value);
    EXPECT_EQ(ch.Blocks.Head.Battery, -1);    // no value: nothing taken
    EXPECT_EQ(ch.Blocks.Head.Extra, 0);
    stand_.UpdateBlock(0, 1, 1, curve, 4000, 78.0, 0.48, 9, 1150);  // throttled
    stand_.UpdateBlock(0, 1, 2, curve, 4000, 78.0, 0.48, 9, 1150);  // no block 2
    EXPECT_EQ(calls.size(), 2u);
    // The throttled call was not announced but its data was stored, so the curve has grown by a
    // point.
    EXPECT_EQ(ch.Blocks.Tail.Curve.Count(), 2);

    // Lookups by address only see channels that work with blocks.
    EXPECT_FALSE(stand_.FindChannelByBlock(34).Found);
    ch.UseBlocks = 1;
    const stand::TChannelRef tail = stand_.FindChannelByBlock(34);
    EXPECT_TRUE(tail.Found);
    EXPECT_EQ(tail.Controller, 0);
    EXPECT_EQ(tail.Channel, 1);
    EXPECT_EQ(tail.Block, 1);
    EXPECT_EQ(stand_.FindChannelByBlock(12).Block, 0);
    EXPECT_TRUE(stand_.FindChannelByBlocks(12, 34).Found);
    EXPECT_FALSE(stand_.FindChannelByBlocks(34, 12).Found);

    EXPECT_FALSE(stand_.FindAssigned().Found);
    EXPECT_EQ(stand_.FindUnassigned().Channel, 0);
    ch.Blocks.AssignBlocks();
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsBindRequested);
    ch.Blocks.BlockState = stand::bsBound;
    // Asking again for blocks that are bound must not send them back to the requested state.
    ch.Blocks.AssignBlocks();
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsBound);
    EXPECT_EQ(stand_.FindAssigned().Channel, 1);
    ch.Blocks.ReleaseBlocks();
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsReleaseRequested);
    ch.UseBlocks = 0;
    EXPECT_TRUE(stand_.FindChannelByBlock(34).Found);  // still releasing

    stand_.HeadBlockList = " ";
    stand_.TailBlockList = "34";
    // A list of blanks counts as empty, and both lists have to be filled.
    EXPECT_FALSE(stand_.BlockListsKnown());
    stand_.HeadBlockList = "12;13";
    EXPECT_TRUE(stand_.BlockListsKnown());
}

TEST_F(StandUpdateTest, IdentityAndStatusText) {
    std::vector<int> told;
    std::string status;
    stand_.SetOnBlockIdentity([&](int c, int ch, int b) { told = {c, ch, b}; });
    stand_.SetOnStatusText([&](const std::string& text) { status = text; });
    stand_.SetBlockIdentity(0, 2, 1, "ANS_01", 5);
    EXPECT_EQ(told, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(Channel(0, 2).Blocks.Tail.Identity, "ANS_01");
    EXPECT_EQ(Channel(0, 2).Blocks.Tail.Number, 5);
    stand_.SetStatusText("Нет связи с контроллером");
    EXPECT_EQ(status, "Нет связи с контроллером");
    EXPECT_EQ(stand_.StatusText, status);
}

}  // namespace
