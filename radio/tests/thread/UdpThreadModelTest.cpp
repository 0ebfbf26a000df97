// What the radio thread asks a block and what a reply changes, on a stand
// built in memory (no network, no thread).
#include <gtest/gtest.h>

#include "radio/UdpThread.h"
#include "stand/Vokt.h"

namespace {

using radio::TUdpThread;

// One controller with one channel whose pair is bound and known.
std::unique_ptr<stand::TVOKT> MakeStand() {
    // The defaults here describe a stand with nothing outstanding, so a test changes just the
    // fields it is about and ChooseCommand falls through to an ordinary data poll.
    auto s = std::make_unique<stand::TVOKT>();
    auto c = std::make_unique<stand::TController>();
    c->Channels.push_back(std::make_unique<stand::TChannel>());
    s->Controllers.push_back(std::move(c));
    stand::TChannel& ch = *s->GetChannel(0, 0);
    ch.UseBlocks = 1;
    ch.Way = 4;
    // Head is 5 and tail is 6; replies are matched to a block by these addresses, so the tests
    // below reuse the two numbers.
    ch.Blocks.Head.Address = 5;
    ch.Blocks.Tail.Address = 6;
    ch.Blocks.BlockState = stand::bsBound;
    // With OffAllMiPending set or a block list blank, the stand-wide commands would come ahead of
    // the block's own, as the table below shows.
    s->OffAllMiPending = 0;
    s->HeadBlockList = "1;5";
    s->TailBlockList = "2;6";
    return s;
}

// One row of the table: setup gets the stand, its channel and the block selected by `block` (0
// head, 1 tail). When serve is false the command is a placeholder and is not compared.
struct TChooseCase {
    const char* name;
    std::function<void(stand::TVOKT&, stand::TChannel&, stand::TMi&)> setup;
    int block;
    bool serve;
    int command;
};

// The rows pin an order of precedence by making several conditions true at once. OFFALLMI beats
// the request for lists although the head list is empty too, and the list request goes out even
// when the pair is unused.
TEST(UdpThreadChoose, CommandFollowsTheStandAndTheBlock) {
    const std::vector<TChooseCase> cases = {
        {"plain poll", [](auto&, auto&, auto& mi) { mi.Flag = radio::rcGetLastData; }, 1, true, radio::rcGetLastData},
        {"OFFALLMI first", [](auto& s, auto&, auto&) { s.OffAllMiPending = 1; s.HeadBlockList.clear(); }, 1, true,
         radio::rcOffAllMi},
        {"lists unknown", [](auto& s, auto&, auto&) { s.TailBlockList = " "; }, 1, true, radio::rcWays},
        {"lists unknown, pair unused", [](auto& s, auto& ch, auto&) { s.HeadBlockList.clear(); ch.UseBlocks = 0; }, 1,
         true, radio::rcWays},
        {"bind", [](auto&, auto& ch, auto& mi) { ch.Blocks.BlockState = stand::bsBindRequested; mi.ArmWave(true); }, 1,
         true, radio::rcGetTrain},
        {"release of an unused pair", [](auto&, auto& ch, auto&) {
             // An unused pair is normally skipped, but a requested release still has to be sent,
             // otherwise the pair could not be let go after being switched off.
             ch.UseBlocks = 0;
             ch.Blocks.BlockState = stand::bsReleaseRequested;
         }, 0, true, radio::rcCancelTrain},
        {"transparent after a poll", [](auto&, auto&, auto& mi) {
             // Flag holds the last command sent to the block. A transparent request goes out just
             // after a data poll, so it cannot crowd out the readings; the next row has rcTransl
             // as the last command and gets a poll instead.
             mi.Flag = radio::rcGetLastData;
             mi.SetIdentity(38, {});
         }, 0, true, radio::rcTransl},
        {"transparent waits for a poll", [](auto&, auto&, auto& mi) {
             mi.Flag = radio::rcTransl;
             mi.SetIdentity(38, {});
         }, 0, true, radio::rcGetLastData},
        {"wave reset wins over transparent", [](auto&, auto&, auto& mi) {
             mi.Flag = radio::rcGetLastData;
             mi.SetIdentity(38, {});
             mi.ResetStandBy();
         }, 0, true, radio::rcWrst},
        {"valve wins over everything", [](auto&, auto&, auto& mi) {
             // The valve is armed on top of a pending wave reset and goes first. The bind row arms
             // it as well and still expects rcGetTrain, so a requested bind comes ahead of the
             // valve.
             mi.Flag = radio::rcGetLastData;
             mi.ResetStandBy();
             mi.ArmWave(true);
         }, 1, true, radio::rcValve},
        {"unused pair", [](auto&, auto& ch, auto&) { ch.UseBlocks = 0; }, 1, false, 0},
        {"no head block", [](auto&, auto& ch, auto&) { ch.Blocks.Head.Address = stand::NoBlockAddress; }, 0, false, 0},
        {"no tail address is still asked", [](auto&, auto& ch, auto&) { ch.Blocks.Tail.Address = 255; }, 1, true,
         radio::rcGetLastData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh stand for each row, because both setup and ChooseCommand may change it.
        auto s = MakeStand();
        stand::TChannel& ch = *s->GetChannel(0, 0);
        c.setup(*s, ch, *ch.Blocks.Block(c.block));
        const radio::TBlockPlan plan = TUdpThread::ChooseCommand(*s, 0, 0, c.block);
        EXPECT_EQ(plan.Serve, c.serve);
        if (!c.serve) continue;
        EXPECT_EQ(plan.Command, c.command);
        // The request carries the head's address even when the tail is asked, and the track comes
        // from the channel's Way.
        EXPECT_EQ(plan.Request.Head, 5);
        EXPECT_EQ(plan.Request.Track, 4);
    }
}

// Choosing a command also expires the arming: the first call past the limit still returns rcValve
// but clears WaveArmed, so the second returns to polling. The order of the three checks therefore
// matters.
TEST(UdpThreadChoose, ValveArmingRunsOutAfterOneMorePoll) {
    platform::ManualClock clock(1000);
    platform::ScopedClock scoped(clock);
    auto s = MakeStand();
    stand::TMi& tail = s->GetChannel(0, 0)->Blocks.Tail;
    tail.ArmWave(true);
    clock.Advance(stand::WaveArmLimitMs + 1);
    EXPECT_EQ(TUdpThread::ChooseCommand(*s, 0, 0, 1).Command, radio::rcValve);
    EXPECT_FALSE(tail.WaveArmed);
    EXPECT_EQ(TUdpThread::ChooseCommand(*s, 0, 0, 1).Command, radio::rcGetLastData);
}

// Fields not set here keep their defaults; a test fills in what its command carries. Address -1 is
// used for replies that concern the whole stand.
radio::TRadioReply Reply(int command, int address) {
    radio::TRadioReply r;
    r.Command = command;
    r.Address = address;
    return r;
}

TEST(UdpThreadApply, RepliesChangeTheBlockTheyName) {
    auto s = MakeStand();
    stand::TChannel& ch = *s->GetChannel(0, 0);

    radio::TRadioReply data = Reply(radio::rcGetLastData, 6);
    data.Press = 0.45;
    data.Wave = 1234;
    data.Akb = 1280;
    data.Gps = 42;
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 1);
    // The reply's pressure is scaled by ten on the way in: 0.45 becomes 4.5.
    EXPECT_NEAR(ch.Blocks.Tail.Filtered(), 4.5, 1e-9);
    EXPECT_EQ(ch.Blocks.Tail.StendBy.WaveTime, 1234);
    EXPECT_EQ(ch.Blocks.Tail.Battery, 100);
    EXPECT_EQ(ch.Blocks.Tail.Extra, 42);
    EXPECT_EQ(ch.Blocks.Tail.Flag, radio::rcGetLastData);

    // The reply names the head although the tail was asked: the head gets the value,
    // the tail keeps the command it was sent.
    data.Address = 5;
    // The reply's own Command is still rcGetLastData while rcTransl is passed as the command sent,
    // so the check on Flag proves it is taken from the argument.
    TUdpThread::ApplyReply(*s, data, radio::rcTransl, 0, 0, 1);
    EXPECT_NEAR(ch.Blocks.Head.Filtered(), 4.5, 1e-9);
    EXPECT_EQ(ch.Blocks.Tail.Flag, radio::rcTransl);

    // An address no channel uses changes nothing.
    data.Address = 77;
    // A different pressure from before, so the head would leave 4.5 if the reply fell back to the
    // block that was asked.
    data.Press = 0.1;
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 0);
    EXPECT_NEAR(ch.Blocks.Head.Filtered(), 4.5, 1e-9);

    // The tail still has wave time 1234 from the first reply; the reset reply must clear both that
    // and the armed state, with -1 standing for no wave.
    ch.Blocks.Tail.StendBy.SetArmed(true);
    TUdpThread::ApplyReply(*s, Reply(radio::rcWrst, 6), radio::rcWrst, 0, 0, 1);
    EXPECT_EQ(ch.Blocks.Tail.StendBy.WaveTime, -1);
    EXPECT_FALSE(ch.Blocks.Tail.StendBy.IsStandBy());

    ch.Blocks.Tail.ArmWave(true);
    TUdpThread::ApplyReply(*s, Reply(radio::rcValve, 6), radio::rcValve, 0, 0, 1);
    EXPECT_FALSE(ch.Blocks.Tail.WaveArmed);
}

// One press of the wave button is enough: a data reply asked for before the
// press still carries the wave, and the reset goes out all the same.
TEST(UdpThreadApply, AWaveResetSurvivesAReplyAlreadyOnItsWay) {
    auto s = MakeStand();
    stand::TMi& tail = s->GetChannel(0, 0)->Blocks.Tail;
    radio::TRadioReply data = Reply(radio::rcGetLastData, 6);
    data.Press = 0.45;
    data.Wave = 1234;
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 1);
    ASSERT_EQ(tail.StendBy.WaveTime, 1234);

    tail.ResetStandBy();
    // The same reply again, still carrying 1234. While the reset is pending it must not bring the
    // wave time back, nor cancel the reset.
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 1);
    EXPECT_EQ(tail.StendBy.WaveTime, -1);
    EXPECT_EQ(TUdpThread::ChooseCommand(*s, 0, 0, 1).Command, radio::rcWrst);

    // The block's answer to rcWrst ends the pending reset, after which polling resumes.
    TUdpThread::ApplyReply(*s, Reply(radio::rcWrst, 6), radio::rcWrst, 0, 0, 1);
    data.Wave = -1;
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 1);
    EXPECT_EQ(tail.StendBy.WaveTime, -1);
    EXPECT_EQ(TUdpThread::ChooseCommand(*s, 0, 0, 1).Command, radio::rcGetLastData);
}

TEST(UdpThreadApply, BufferedSamplesArriveWithoutACurrentReading) {
    auto s = MakeStand();
    radio::TRadioReply data = Reply(radio::rcGetLastData, 5);
    // Press is left unset, so the curve must hold exactly these two samples and no extra point for
    // a current reading.
    data.Buffer = {{45000.5, 0.31}, {45000.6, 0.32}};
    TUdpThread::ApplyReply(*s, data, radio::rcGetLastData, 0, 0, 0);
    EXPECT_EQ(s->GetChannel(0, 0)->Blocks.Head.Curve.Count(), 2);
}

TEST(UdpThreadApply, BindingAndRelease) {
    auto s = MakeStand();
    stand::TChannel& ch = *s->GetChannel(0, 0);
    ch.Blocks.BlockState = stand::bsBindRequested;
    radio::TRadioReply bind = Reply(radio::rcGetTrain, 5);
    // Anything but a confirmation leaves the request standing, so the bind is asked again.
    bind.BindResult = 2;  // not confirmed
    TUdpThread::ApplyReply(*s, bind, radio::rcGetTrain, 0, 0, 0);
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsBindRequested);
    bind.BindResult = 1;
    TUdpThread::ApplyReply(*s, bind, radio::rcGetTrain, 0, 0, 0);
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsBound);

    ch.Blocks.BlockState = stand::bsReleaseRequested;
    radio::TRadioReply cancel = Reply(radio::rcCancelTrain, 5);
    cancel.BindResult = 0;
    TUdpThread::ApplyReply(*s, cancel, radio::rcCancelTrain, 0, 0, 0);
    EXPECT_EQ(ch.Blocks.BlockState, stand::bsNone);
    // MakeStand set UseBlocks to 1, so it is the release reply that switches the pair off.
    EXPECT_EQ(ch.UseBlocks, 0);
}

TEST(UdpThreadApply, StandRepliesAndTransparentAnswers) {
    auto s = MakeStand();
    s->OffAllMiPending = 1;
    s->HeadBlockList.clear();
    radio::TRadioReply off = Reply(radio::rcOffAllMi, -1);
    TUdpThread::ApplyReply(*s, off, radio::rcOffAllMi, 0, 0, 1);
    // A reply without Done does not count as carried out, and the command stays pending.
    EXPECT_EQ(s->OffAllMiPending, 1);
    off.Done = true;
    TUdpThread::ApplyReply(*s, off, radio::rcOffAllMi, 0, 0, 1);
    EXPECT_EQ(s->OffAllMiPending, 0);

    radio::TRadioReply ways = Reply(radio::rcWays, -1);
    ways.HeadList = "1;3";
    ways.TailList = "2;4";
    TUdpThread::ApplyReply(*s, ways, radio::rcWays, 0, 0, 1);
    EXPECT_EQ(s->HeadBlockList, "1;3");
    // Known lists are not replaced.
    ways.HeadList = "9";
    TUdpThread::ApplyReply(*s, ways, radio::rcWays, 0, 0, 1);
    EXPECT_EQ(s->HeadBlockList, "1;3");

    int told = 0;
    // Counts identity notices for the tail; two in the end means the empty answer is announced as
    // well.
    s->SetOnBlockIdentity([&](int, int, int block) { told += block == 1; });
    stand::TMi& tail = s->GetChannel(0, 0)->Blocks.Tail;
    for (const auto& [answer, number] : std::vector<std::pair<std::string, int>>{{"PARAMS=26_00_05", 1}, {"", -2}}) {
        // Asks anew before each reply. An empty answer also completes the request, leaving Number
        // at -2 instead of the 38 set here.
        tail.SetIdentity(38, {});
        radio::TRadioReply transl = Reply(radio::rcTransl, 6);
        transl.Answer = answer;
        TUdpThread::ApplyReply(*s, transl, radio::rcTransl, 0, 0, 1);
        EXPECT_FALSE(tail.IdentityFresh);
        EXPECT_EQ(tail.Identity, answer);
        EXPECT_EQ(tail.Number, number);
    }
    EXPECT_EQ(told, 2);
}

}  // namespace
