/*
 * Exercises the terminal's controller commands with the clock passed in as plain numbers, so no
 * test waits in real time. A command is queued on a stand controller, a reply is planted with
 * StoreReply, and Poll is called with later times until it yields an outcome. The binding tests
 * drive a longer exchange the same way, one flowmeter after another, and read its result from a
 * log.
 */
#include "service/TerminalCommands.h"

#include <gtest/gtest.h>

#include "stand/Channel.h"
#include "stand/Controller.h"

namespace {

using service::TCommandOutcome;

TEST(TerminalCommands, AnswerOrTimeOut) {
    stand::TController controller;
    controller.Adress = 48;
    // Stored before Queue, so the wait has to tell answers apart by when they arrived, not just by
    // there being one.
    controller.StoreReply(1, {0x1F});  // a stale answer of an earlier command
    service::TCommandWait wait;
    wait.Queue(controller, service::cmdReadFlowmeters, {}, 1000, service::ShortWaitMs);
    // The frame starts with the controller's address, then the command code; the empty argument
    // list adds nothing.
    EXPECT_EQ(controller.GetQueuedCommand(), (std::vector<uint8_t>{48, 0xA9}));
    EXPECT_FALSE(wait.Poll(1500));  // the stale answer does not count
    controller.StoreReply(1, {0x05, 0, 0});
    std::optional<TCommandOutcome> got = wait.Poll(1600);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->Answered);
    EXPECT_EQ(got->Bytes[0], 0x05);
    // Handing out the outcome ends the wait, so the same object can be queued again below.
    EXPECT_FALSE(wait.Waiting());

    wait.Queue(controller, service::cmdReadFlowmeters, {}, 5000, service::ShortWaitMs);
    // The limit is exclusive: queued at 5000, it still waits after 1000 ms and gives up at 1001.
    EXPECT_FALSE(wait.Poll(6000));
    got = wait.Poll(6001);
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->Answered);
    EXPECT_EQ(got->Result, service::NoAnswer);
}

TEST(TerminalCommands, ThresholdInputAndTexts) {
    struct Case {
        const char* typed;
        std::optional<double> value;
    };
    // Comma and point both work and zero is allowed; a negative number, text, an empty field and
    // 1e999, which overflows a double, give no value.
    const Case cases[] = {{"0,5", 0.5}, {"1.25", 1.25}, {"0", 0.0}, {"-1", std::nullopt},
                          {"abc", std::nullopt}, {"", std::nullopt}, {"1e999", std::nullopt}};
    for (const Case& c : cases) EXPECT_EQ(service::ParseThreshold(c.typed), c.value) << c.typed;

    // Success takes both an answer and a non-negative result: the last case did answer, yet its -3
    // makes it a failure named by its code.
    EXPECT_EQ(service::VexThresholdText(0.5, {true, 0, {}}), "Изменён порог ИТВ0,500 :HDLC_OK");
    EXPECT_EQ(service::VexThresholdText(0.5, {false, service::NoAnswer, {}}), "Не удалось :HDLC_TIMEOUT");
    EXPECT_EQ(service::VexThresholdText(0.5, {true, -3, {}}), "Не удалось :HDLC_ERRORCRC");

    // The code is cut down, not rounded (7281.67 gives 7281), and goes high byte first.
    stand::TChannel regulator;
    // 1.0 atm as the regulator's raw code 65535 / 9 = 7281 = 0x1C71.
    EXPECT_EQ(service::VexThresholdData(regulator, 1.0), (std::vector<uint8_t>{0x1C, 0x71}));
}

TEST(TerminalCommands, FlowmeterListFromTheBitMask) {
    // 0x05 is binary 00101: bits 0 and 2 are set, so channels 1 and 3 read OK.
    EXPECT_EQ(service::FlowmeterLines({true, 1, {0x05, 0, 0}}),
              (std::vector<std::string>{"Канал №1:OK", "Канал №2:----", "Канал №3:OK", "Канал №4:----",
                                        "Канал №5:----"}));
    EXPECT_EQ(service::FlowmeterLines({false, service::NoAnswer, {}}),
              (std::vector<std::string>{"Не удалось считать привязанные расходомеры:HDLC_TIMEOUT"}));
}

TEST(TerminalCommands, BindingStopsAtTheFirstFlowmeterWithoutAnswer) {
    stand::TController controller;
    stand::TChannel channel;
    service::TFlowmeterBinding binding(controller, channel, 3);
    std::vector<std::string> log;
    uint64_t now = 0;
    binding.Start(now);
    // Flowmeters 1 and 2 answer; 3 never does.
    for (int n = 1; n <= 2; ++n) {
        // The last byte repeats the number given to the constructor; byte 2, read below, is the
        // flowmeter being bound.
        EXPECT_EQ(controller.GetQueuedCommand().back(), 3);
        controller.StoreReply(0, {});
        // Polls in 100 ms steps until the queued command moves on to the next flowmeter.
        while (binding.Poll(now += 100, log) && controller.GetQueuedCommand()[2] == n) {
        }
    }
    while (binding.Poll(now += 100, log)) {
    }
    // One line only: after 3 fails, 4 and 5 are not tried.
    EXPECT_EQ(log, std::vector<std::string>{"3- не удалось"});
    EXPECT_GE(now, 5000u);
}

TEST(TerminalCommands, BindingReportsTheWorstLinkSeen) {
    for (const int link : {0, -2}) {
        stand::TController controller;
        stand::TChannel channel;
        service::TFlowmeterBinding binding(controller, channel, 1);
        std::vector<std::string> log;
        uint64_t now = 0;
        binding.Start(now);
        int answered = 0;
        while (binding.Poll(now += 50, log)) {
            // Byte 2 counts from 1, so comparing it with the answers given so far replies once per
            // flowmeter.
            if (controller.CommandPending && answered < controller.GetQueuedCommand()[2]) {
                controller.CommandPending = 0;
                controller.StoreReply(0, {});
                // Only the third reply carries the bad link and later ones reset it to 0, so the
                // final report must remember it.
                channel.LastLinkError = answered == 2 ? link : 0;
                ++answered;
            }
        }
        EXPECT_EQ(answered, 5) << link;
        EXPECT_EQ(log, std::vector<std::string>{link < 0 ? "Не удалось" : "Привязан"}) << link;
    }
}

}  // namespace
