/*
 * Tests the path of a mobile sensor pair from typed addresses to a bound channel, a queued command
 * and its answer, then the exchange counters and the link test input. Binding and release only
 * leave a request in the channel, so the tests play the server through ServerBinds and the radio
 * thread through SetBlockIdentity. Times are passed in as plain numbers, which lets time-outs be
 * tested without waiting.
 */
#include "service/BlockCommands.h"
#include "service/TerminalCounters.h"

#include <gtest/gtest.h>

#include "stand/Vokt.h"

namespace {

using service::TBlockTarget;

// Two channels on one controller of direction 2; no blocks bound.
struct BlockStand {
    BlockStand() {
        auto c = std::make_unique<stand::TController>();
        c->Direction = 2;
        for (int i = 0; i < 2; ++i) c->Channels.push_back(std::make_unique<stand::TChannel>());
        Stand.Controllers.push_back(std::move(c));
    }
    // Dereferences without a check, so k must be 0 or 1 here.
    stand::TChannel& Channel(int k) { return *Stand.GetChannel(0, k); }
    // What the radio thread does once the server agreed to the binding.
    void ServerBinds(int k) { Channel(k).Blocks.BlockState = stand::bsBound; }

    stand::TVOKT Stand;
};

// The caption is also the key by which a pair is found again, so parsing has to be strict: a
// missing last semicolon or an address of 300 is refused.
TEST(BlockCommands, PairCaptionsRoundTripAndRefuseOthers) {
    EXPECT_EQ(service::PairCaption(5, 6), "HEAD=5;END=6;");
    const auto pair = service::ParsePairCaption("HEAD=5;END=6;");
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->Head, 5);
    EXPECT_EQ(pair->Tail, 6);
    for (const char* bad : {"", "HEAD=5;", "HEAD=x;END=6;", "HEAD=5;END=300;", "HEAD=5;END=6"})
        EXPECT_FALSE(service::ParsePairCaption(bad)) << bad;
}

TEST(BlockCommands, BindingTakesTheFirstFreeChannelAndChecksTheTyping) {
    BlockStand s;
    struct Case {
        const char *head, *tail, *track;
        std::string error;
    };
    // Each row spoils one field: text, an empty address, a fractional track, then head addresses
    // just outside the accepted range at 255 and -1.
    const Case refused[] = {{"x", "6", "3", "Не корректные данные"}, {"5", "", "3", "Не корректные данные"},
                            {"5", "6", "3,5", "Не корректные данные"}, {"255", "6", "3", "Не корректные данные"},
                            {"-1", "6", "3", "Не корректные данные"}};
    for (const Case& c : refused) EXPECT_EQ(service::BindPair(s.Stand, c.head, c.tail, c.track).Error, c.error);
    // A refused entry must not leave the channel marked as using blocks.
    EXPECT_EQ(s.Channel(0).UseBlocks, 0);

    // The leading space in the head address is accepted and does not reach the caption.
    const service::TBindOutcome first = service::BindPair(s.Stand, " 5", "6", "3");
    EXPECT_EQ(first.Error, "");
    EXPECT_EQ(first.Caption, "HEAD=5;END=6;");
    EXPECT_EQ(s.Channel(0).UseBlocks, 1);
    EXPECT_EQ(s.Channel(0).Way, 3);
    EXPECT_EQ(s.Channel(0).Blocks.BlockState, stand::bsBindRequested);
    s.ServerBinds(0);
    EXPECT_EQ(service::BindPair(s.Stand, "7", "8", "4").Caption, "HEAD=7;END=8;");
    EXPECT_EQ(s.Channel(1).Blocks.Head.Address, 7);
    s.ServerBinds(1);
    // Both channels are taken by now, so a third pair has nowhere to go.
    EXPECT_EQ(service::BindPair(s.Stand, "9", "10", "5").Error, "Нет канала без мобильных датчиков");

    EXPECT_TRUE(service::ReleasePair(s.Stand, "HEAD=7;END=8;"));
    // Release is a request too: the channel is not free until the state moves on.
    EXPECT_EQ(s.Channel(1).Blocks.BlockState, stand::bsReleaseRequested);
    EXPECT_FALSE(service::ReleasePair(s.Stand, "HEAD=70;END=80;"));
}

TEST(BlockCommands, SideButtonsNeedABoundSelectedPair) {
    BlockStand s;
    EXPECT_EQ(service::FindPairBlock(s.Stand, "", true).Error, "Не выбраны мобильные датчики");
    // Listed but the server has not agreed yet: the command would wait unseen.
    service::BindPair(s.Stand, "5", "6", "3");
    EXPECT_EQ(service::FindPairBlock(s.Stand, "HEAD=5;END=6;", true).Error,
              "Мобильные датчики HEAD=5;END=6; не привязаны к каналу");
    // The target carries its own error, and queueing hands that text back instead of writing to
    // the block.
    EXPECT_EQ(service::QueueBlockCommand(s.Stand, service::FindPairBlock(s.Stand, "HEAD=5;END=6;", true),
                                         service::bcWave),
              "Мобильные датчики HEAD=5;END=6; не привязаны к каналу");
    EXPECT_FALSE(s.Channel(0).Blocks.Head.IdentityFresh);

    s.ServerBinds(0);
    const TBlockTarget tail = service::FindPairBlock(s.Stand, "HEAD=5;END=6;", false);
    EXPECT_EQ(tail.Error, "");
    EXPECT_EQ(service::BlockOf(s.Stand, tail), &s.Channel(0).Blocks.Tail);
}

TEST(BlockCommands, TransparentCommandsAsQueued) {
    BlockStand s;
    service::BindPair(s.Stand, "5", "6", "3");
    s.ServerBinds(0);
    const TBlockTarget head = service::FindPairBlock(s.Stand, "HEAD=5;END=6;", true);
    stand::TMi& mi = s.Channel(0).Blocks.Head;
    struct Case {
        int number;
        const char* threshold;
        std::string error;
        std::string identity;  // when queued
    };
    // The threshold travels as two decimal bytes, high first: 300 is 1 * 256 + 44, hence *37*1*44.
    // 65535 is the largest value that fits, so 65536 is refused.
    const Case cases[] = {
        {service::bcWave, "", "", "*35"},
        {service::bcWaveReset, "", "", "*36"},
        {service::bcSetThreshold, "300", "", "*37*1*44"},
        {service::bcSetThreshold, "65535", "", "*37*255*255"},
        {service::bcSetThreshold, "abc", "Не задан порог", ""},
        {service::bcSetThreshold, "", "Не задан порог", ""},
        {service::bcSetThreshold, "1,5", "Не задан порог", ""},
        {service::bcSetThreshold, "65536", "Не задан порог", ""},
        {service::bcSetThreshold, "-1", "Не задан порог", ""},
    };
    for (const Case& c : cases) {
        // Cleared before each case, so that a refused command is seen to leave the block untouched
        // and not to show the previous text.
        mi.Identity.clear();
        mi.IdentityFresh = false;
        EXPECT_EQ(service::QueueBlockCommand(s.Stand, head, c.number, c.threshold), c.error) << c.threshold;
        EXPECT_EQ(mi.Identity, c.identity) << c.threshold;
        EXPECT_EQ(mi.IdentityFresh, !c.identity.empty()) << c.threshold;
    }
}

TEST(BlockCommands, ThresholdReadWaitsForTheAnswerOrFiveSeconds) {
    BlockStand s;
    service::BindPair(s.Stand, "5", "6", "3");
    s.ServerBinds(0);
    const TBlockTarget tail = service::FindPairBlock(s.Stand, "HEAD=5;END=6;", false);

    service::TThresholdRead read;
    ASSERT_TRUE(read.Start(s.Stand, tail, 1000));
    EXPECT_EQ(s.Channel(0).Blocks.Tail.Identity, "*38");
    // Two seconds after the start with no answer yet, so the read goes on waiting.
    EXPECT_FALSE(read.Poll(3000));
    // The radio thread's answer: command, status, length, value high, low.
    s.Stand.SetBlockIdentity(0, 0, 1, "PARAMS=26_00_02_01_2C", 1);
    auto got = read.Poll(3100);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Answered);
    EXPECT_EQ(got->Value, 300);
    EXPECT_EQ(got->Text, "Порог = 300");

    // An answer without the value, then none at all.
    ASSERT_TRUE(read.Start(s.Stand, tail, 5000));
    s.Stand.SetBlockIdentity(0, 0, 1, "PARAMS=нет_команды", 1);
    got = read.Poll(5100);
    ASSERT_TRUE(got);
    // An answer came, so the wait ends at once, but there is no number in it to report.
    EXPECT_FALSE(got->Value);
    ASSERT_TRUE(read.Start(s.Stand, tail, 9000));
    // Started at 9000, so 14000 is exactly five seconds and still waits; one millisecond more ends
    // the read.
    EXPECT_FALSE(read.Poll(14000));
    got = read.Poll(14001);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->Answered);
    EXPECT_FALSE(got->Value);
    EXPECT_FALSE(read.Waiting());

    // A target with an error never starts a read, and its text becomes the read's error.
    EXPECT_FALSE(read.Start(s.Stand, service::FindPairBlock(s.Stand, "", true), 0));
    EXPECT_EQ(read.Error(), "Не выбраны мобильные датчики");
}

TEST(BlockCommands, AnswerLogLineAndClearing) {
    BlockStand s;
    service::BindPair(s.Stand, "5", "6", "3");
    s.Stand.SetBlockIdentity(0, 0, 0, "PARAMS=23_00", 1);
    // Direction 2 comes from the stand's controller and track 3 from the binding.
    EXPECT_EQ(service::IdentityLogLine(s.Stand, 0, 0, 0), "Напр= 2;Путь= 3;Головной датчик :<-:(1)-PARAMS=23_00");
    EXPECT_EQ(service::IdentityLogLine(s.Stand, 0, 5, 0), "");

    // Starts non-empty, so the later check proves that the status callback really ran with an
    // empty text.
    std::string shown = "x";
    s.Stand.SetOnStatusText([&](const std::string& text) { shown = text; });
    s.Channel(1).Blocks.Tail.SetNote("нет связи");
    service::ClearBlockTexts(s.Stand);
    EXPECT_EQ(shown, "");
    EXPECT_EQ(s.Channel(1).Blocks.Tail.Note, "");
}

TEST(TerminalCounters, FailedReadingsCountAfterTheFirst) {
    service::TChannelCounters counters;
    counters.Update(-10, 0);  // the stand's value before any exchange
    counters.Update(5.0, 0);
    counters.Update(-3.0, 0);    // a low reading, no failure
    // Only this call adds an error: the failure is told by the code -2, as the earlier -10 with
    // code 0 was not counted. All four calls count as requests.
    counters.Update(-10, -2);   // a time-out: no value
    EXPECT_EQ(counters.Requests, 4);
    EXPECT_EQ(counters.Errors, 1);
    EXPECT_EQ(counters.LastError, "HDLC_TIMEOUT");
    counters.Reset();
    EXPECT_EQ(counters.Requests, 0);
}

TEST(TerminalCounters, ReadingRateFromTimeStampChanges) {
    service::TReadingRate rate;
    rate.Update(100, 1000);
    rate.Update(100, 1400);  // the same reading again
    EXPECT_EQ(rate.Rate(), 0);
    // The stamp changed 500 ms after 100 was first seen at 1000, which makes 2 readings a second.
    // Measuring from the repeat at 1400 would give 10.
    rate.Update(200, 1500);
    EXPECT_DOUBLE_EQ(rate.Rate(), 2.0);
}

TEST(TerminalCounters, LinkTestInputAndText) {
    BlockStand s;
    struct Case {
        const char *controller, *channel;
        bool ok;
    };
    // Controllers are typed from 0 but channels from 1, so on this stand channel 2 is valid while
    // 0 and 3 are not.
    const Case cases[] = {{"0", "1", true}, {"0", "2", true}, {"0", "3", false}, {"1", "1", false},
                          {"0", "0", false}, {"x", "1", false}, {"", "", false}, {"-1", "1", false}};
    for (const Case& c : cases) {
        const service::TLinkTestChannel got = service::ParseLinkTestChannel(s.Stand, c.controller, c.channel);
        EXPECT_EQ(got.Error.empty(), c.ok) << c.controller << " " << c.channel;
        if (!c.ok) {
            EXPECT_EQ(got.Error, "ВВедены некорректные данные");
        }
    }
    EXPECT_EQ(service::ParseLinkTestChannel(s.Stand, "0", "2").Channel, 1);
    // The last argument is the share that arrived, so the text shows 100 - 90 = 10 percent lost,
    // which matches 3 of 30.
    EXPECT_EQ(service::LinkTestText(30, 27, 90.0),
              "Отправленно посылок  30 ;получено ответов  27 \n\r     Процент потерь пакетов 10,00 %");
}

}  // namespace
