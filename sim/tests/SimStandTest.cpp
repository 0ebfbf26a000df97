// The simulated controllers in process: the command set, the faults and the
// control commands, without any port in between.
#include "TwoControllers.h"
#include <gtest/gtest.h>

#include "sim/Control.h"
#include "sim/Conversions.h"
#include "sim/SimStand.h"

using Bytes = std::vector<uint8_t>;

namespace {

using simtest::TwoControllers;

// The data is taken by value and moved on, so callers can pass a braced list, or nothing for
// commands without data.
sim::TRequest Request(uint8_t address, uint8_t command, Bytes data = {}) {
    return {address, command, std::move(data)};
}

// Builds the six data bytes of a set-point command: three 16-bit codes, high byte first. The order
// of the arguments is the order on the line.
Bytes Setpoints(double target, double rise, double fall) {
    Bytes data;
    for (double v : {target, rise, fall}) {
        uint16_t code = sim::EncodeValueCode(v);
        data.push_back(static_cast<uint8_t>(code >> 8));
        data.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    return data;
}

Bytes Content(const Bytes& wire) {
    return sim::FrameContent(wire);
}

// Reads two bytes as one number, high byte first: 0x12, 0x34 gives 0x1234. The content must hold
// at least at + 2 bytes, since the index is not checked here.
uint16_t Word(const Bytes& content, size_t at) {
    return static_cast<uint16_t>((content[at] << 8) | content[at + 1]);
}

std::string Control(sim::TSimStand& stand, const std::string& line) {
    return sim::ExecuteControl(stand, sim::SplitWords(line)).value_or("(none)");
}

// The fixture is built anew for every test, so faults, counters and pressures do not carry over.
// Time starts at 0.
class SimStandTest : public ::testing::Test {
protected:
    sim::TSimStand stand{TwoControllers(), 0};
};

}  // namespace

TEST_F(SimStandTest, DevicesAtTheConfiguredAddresses) {
    EXPECT_EQ(stand.Ports(), (std::vector<int>{1, 2}));
    struct Case {
        int port;
        uint8_t address;
        bool exists;
        int channel;
    };
    // Channel -1 marks the controller's own address. The rows with false ask for an address that
    // exists on the other port, because a device is known by port and address together.
    const Case cases[] = {
        {1, 10, true, -1}, {1, 11, true, 0}, {1, 12, true, 1}, {1, 3, false, 0},
        {2, 1, true, -1},  {2, 3, true, 0},  {2, 6, true, 1},  {2, 11, false, 0},
    };
    for (const auto& c : cases) {
        sim::TSimDevice* d = stand.FindDevice(c.port, c.address);
        // An address is a uint8_t, which a stream prints as a character. The cast to int makes the
        // message show a number.
        ASSERT_EQ(d != nullptr, c.exists) << c.port << "/" << int(c.address);
        if (d) {
            EXPECT_EQ(d->channel, c.channel) << c.port << "/" << int(c.address);
        }
    }
    EXPECT_TRUE(stand.Warnings().empty());
}

TEST_F(SimStandTest, MeasurementsFollowTheSetpoints) {
    // The time is the last argument of Handle. It moves the stand on by itself, so this test needs
    // no Advance between the two requests.
    sim::TReply ack = stand.Handle(1, Request(11, sim::kCmdSetpoints, Setpoints(5.0, 0.5, 0.3)), 0);
    Bytes content = Content(ack.bytes);
    EXPECT_EQ(content.size(), 4u);  // address, command, FCS: accepted without data
    EXPECT_EQ(content[0], 11);
    EXPECT_EQ(content[1], sim::kCmdSetpoints);
    // The check sequence is run over the content including its own two bytes. For an intact frame
    // this ends in a fixed residue, so the bytes need not be split off first.
    EXPECT_EQ(sim::FcsUpdate(sim::kFcsInit, content), sim::kFcsGoodResidue);

    sim::TReply reply = stand.Handle(1, Request(11, sim::kCmdMeasure), 4000);
    content = Content(reply.bytes);
    ASSERT_EQ(content.size(), 2u + 8u + 2u);
    EXPECT_EQ(sim::FcsUpdate(sim::kFcsInit, content), sim::kFcsGoodResidue);
    double flow = sim::RawToFlow(Word(content, 2));
    double pressure = sim::RawToPressure(Word(content, 4));
    double feed = sim::RawToPressure(Word(content, 6));
    // The rise is caught on its way: 4 s * 0.5 = 2.0, still below the target of 5.0.
    EXPECT_NEAR(pressure, 2.0, 0.01);  // 4 s at 0.5 atm/s
    EXPECT_GT(flow, 150.0);
    EXPECT_GE(feed, 7.49);
    EXPECT_LE(feed, 8.01);

    // The other channel of the controller was not told anything.
    content = Content(stand.Handle(1, Request(12, sim::kCmdMeasure), 4000).bytes);
    EXPECT_NEAR(sim::RawToPressure(Word(content, 4)), 0.0, 0.01);

    auto stats = Control(stand, "stats 11");
    // Counters are named by the command in hexadecimal and kept per device. The measurement just
    // sent to 12 does not raise cmd25 of 11.
    EXPECT_NE(stats.find("cmd25=1 cmd20=1 "), std::string::npos) << stats;
    // Codes are cut to whole numbers, so a decoded value can fall just short of what was sent. If
    // 5.0 is 36408, then 3640 reads back as 3640 * 5 / 36408 = 0.4999 and not 0.5.
    EXPECT_NE(stats.find("target=5.0000 rise=0.4999 fall=0.2999 codes=36408,3640,2184"), std::string::npos) << stats;
}

TEST_F(SimStandTest, OutputsStatusAndBindings) {
    Bytes code{0x12, 0x34};
    EXPECT_EQ(Content(stand.Handle(2, Request(3, sim::kCmdOutput, code), 0).bytes).size(), 4u);
    EXPECT_NEAR(stand.FindDevice(2, 3)->output, sim::DecodeValueCode(0x1234), 1e-12);

    // Status: byte 0 the channels with a bound flowmeter, byte 2 the status.
    Bytes status = Content(stand.Handle(1, Request(10, sim::kCmdStatus), 0).bytes);
    ASSERT_EQ(status.size(), 2u + 3u + 2u);
    // Bit 0 is channel 1 and bit 1 is channel 2, so 0x03 means that both have a flowmeter.
    EXPECT_EQ(status[2], 0x03);
    EXPECT_EQ(status[4], 0x03);  // channels 1 and 2 present

    // Flowmeter 2 moves to channel 5; channel 2 has none left.
    EXPECT_EQ(Content(stand.Handle(1, Request(10, sim::kCmdBind, {2, 5}), 0).bytes).size(), 4u);
    status = Content(stand.Handle(1, Request(10, sim::kCmdStatus), 0).bytes);
    // 0x11 is bit 0 for channel 1 and bit 4 for channel 5. Bit 1 is clear because a flowmeter is
    // bound to one channel at a time.
    EXPECT_EQ(status[2], 0x11);

    // Nonsense a controller would not take gets no answer.
    const sim::TRequest refused[] = {
        Request(10, sim::kCmdBind, {0, 1}),  Request(10, sim::kCmdBind, {6, 1}),
        Request(10, sim::kCmdBind, {1}),     Request(11, sim::kCmdSetpoints, {1, 2, 3}),
        Request(11, sim::kCmdOutput, {1}),   Request(10, sim::kCmdMeasure),  // no channel there
        Request(11, 0x55),                   Request(99, sim::kCmdMeasure),  // nobody there
    };
    for (const auto& r : refused) {
        EXPECT_TRUE(stand.Handle(1, r, 0).bytes.empty()) << int(r.address) << "/" << int(r.command);
    }
    // Of the eight refusals, just the one to address 99 counts as an unknown address. The others
    // reached a device that did not accept them.
    EXPECT_EQ(stand.PortStats(1).unknownAddress, 1);
}

TEST_F(SimStandTest, BroadcastReachesEveryDeviceOnThePortWithoutReply) {
    sim::TReply reply = stand.Handle(1, Request(sim::kBroadcast, sim::kCmdSetpoints, Setpoints(3.0, 1.0, 1.0)), 0);
    // Several devices hear a broadcast, and their answers would collide on a shared line.
    EXPECT_TRUE(reply.bytes.empty());
    // 3.0 at 1.0 per second is reached after 3 s. After 10 s the pressure has settled, which
    // allows the tight tolerance below.
    stand.Advance(10000);
    EXPECT_NEAR(stand.FindDevice(1, 11)->pipe.Pressure(), 3.0, 1e-9);
    EXPECT_NEAR(stand.FindDevice(1, 12)->pipe.Pressure(), 3.0, 1e-9);
    EXPECT_NEAR(stand.FindDevice(2, 3)->pipe.Pressure(), 0.0, 1e-9);  // other port
}

TEST_F(SimStandTest, FaultsShapeTheReply) {
    // The status reply is the yardstick because it stays the same from request to request while
    // nothing is rebound.
    const Bytes good = stand.Handle(1, Request(11, sim::kCmdStatus), 0).bytes;
    const Bytes goodContent = Content(good);
    struct Case {
        const char* fault;
        // A plain function pointer takes lambdas without captures only, so the good reply is
        // handed in as an argument.
        void (*check)(const sim::TReply& reply, const Bytes& good);
    };
    const Case cases[] = {
        {"silence", [](const sim::TReply& r, const Bytes&) { EXPECT_TRUE(r.bytes.empty()); }},
        {"badfcs",
         [](const sim::TReply& r, const Bytes&) {
             EXPECT_NE(sim::FcsUpdate(sim::kFcsInit, Content(r.bytes)), sim::kFcsGoodResidue);
         }},
        {"wrongaddr", [](const sim::TReply& r, const Bytes&) { EXPECT_EQ(Content(r.bytes)[0], 12); }},
        {"wrongcmd", [](const sim::TReply& r, const Bytes&) { EXPECT_EQ(Content(r.bytes)[1], 0xAA); }},
        {"noise 3",
         [](const sim::TReply& r, const Bytes& g) {
             // The size has to be right before std::equal runs, because it reads as many bytes
             // from the reply as the good one has.
             ASSERT_EQ(r.bytes.size(), g.size() + 3);
             EXPECT_TRUE(std::equal(g.begin(), g.end(), r.bytes.begin() + 3));
             // A flag among the noise would look like the start of a frame, which would make this
             // a different fault.
             for (int i = 0; i < 3; ++i) EXPECT_NE(r.bytes[i], sim::kFlag);
         }},
        {"doubleflag",
         [](const sim::TReply& r, const Bytes& g) {
             // One more flag in front, then the good reply unchanged. A receiver has to take the
             // first two flags as one opening.
             EXPECT_EQ(r.bytes[0], sim::kFlag);
             EXPECT_TRUE(std::equal(g.begin(), g.end(), r.bytes.begin() + 1));
         }},
        {"delay 300",
         [](const sim::TReply& r, const Bytes& g) {
             // The stand does not wait. It hands the delay on with unchanged bytes, and whoever
             // sends the reply has to keep it.
             EXPECT_EQ(r.delayMs, 300u);
             EXPECT_EQ(r.bytes, g);
         }},
        {"noclose",
         [](const sim::TReply& r, const Bytes& g) {
             EXPECT_EQ(Bytes(r.bytes.begin(), r.bytes.end()), Bytes(g.begin(), g.end() - 1));
         }},
        {"flood 50000",
         [](const sim::TReply& r, const Bytes&) {
             // 50000 bytes follow the opening flag, which makes 50001. There is no second flag, so
             // the frame never closes.
             EXPECT_EQ(r.bytes.size(), 50001u);
             EXPECT_EQ(std::count(r.bytes.begin(), r.bytes.end(), sim::kFlag), 1);
         }},
        {"short 1", [](const sim::TReply& r, const Bytes&) { EXPECT_EQ(Content(r.bytes).size(), 1u + 4u); }},
        {"disconnect 250",
         [](const sim::TReply& r, const Bytes&) {
             // The reply is an order to drop the line and open it again 250 ms later. Carrying it
             // out is left to the caller.
             EXPECT_TRUE(r.disconnect);
             EXPECT_EQ(r.reopenAfterMs, 250u);
             EXPECT_TRUE(r.bytes.empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(Control(stand, std::string("fault 11 ") + c.fault), "ok");
        c.check(stand.Handle(1, Request(11, sim::kCmdStatus), 0), good);
        ASSERT_EQ(Control(stand, "clear 11"), "ok");
        // Clearing must bring back the very same bytes. This also keeps one fault from reaching
        // into the next row.
        EXPECT_EQ(stand.Handle(1, Request(11, sim::kCmdStatus), 0).bytes, good);
    }
}

TEST_F(SimStandTest, CountedFaultsWearOff) {
    // *2 limits the fault to two requests. The first two measurements stay unanswered and the
    // third gets its reply.
    ASSERT_EQ(Control(stand, "fault 11 silence *2"), "ok");
    EXPECT_TRUE(stand.Handle(1, Request(11, sim::kCmdMeasure), 0).bytes.empty());
    // Asking for the statistics does not use up the count: one is left after the first request,
    // and the second is still silent.
    EXPECT_NE(Control(stand, "stats 11").find("fault=silence *1"), std::string::npos);
    EXPECT_TRUE(stand.Handle(1, Request(11, sim::kCmdMeasure), 0).bytes.empty());
    EXPECT_FALSE(stand.Handle(1, Request(11, sim::kCmdMeasure), 0).bytes.empty());
    EXPECT_NE(Control(stand, "stats 11").find("fault=none"), std::string::npos);
}

TEST_F(SimStandTest, ControlCommands) {
    struct Case {
        const char* line;
        const char* answerStart;
    };
    // The rows run in order on one stand and build on each other. Refused values must leave the
    // earlier ones standing, and "reset all" must leave the pressure and the status alone: both
    // are read after the loop.
    const Case cases[] = {
        {"ping", "ok"},
        {"fault 2:3 delay 40", "ok"},
        {"fault 0x0B badfcs", "ok"},
        {"fault all none", "ok"},
        {"fault 11", "error usage"},
        {"fault 11 melt", "error unknown fault"},
        {"fault 11 delay", "error delay needs"},
        {"fault 11 delay -5", "error bad argument"},
        {"fault 11 delay 5 6", "error unexpected"},
        {"fault 11 silence *0", "error bad count"},
        {"fault 77 silence", "error no device"},
        {"fault 1:3 silence", "error no device"},  // address 3 is on com2
        {"fault 300 silence", "error bad target"},
        {"stats 2:6", "ok addr=6 port=2 controller=1 channel=1 "},
        {"stats all", "error bad target"},
        {"set 11 pressure 4,5", "ok"},
        {"set 11 leak 10", "ok"},
        {"set 11 feed 7.6", "ok"},
        {"set 10 status 255", "ok"},
        {"set 10 status 256", "error bad value"},
        {"set 11 pressure -1", "error bad value"},
        {"set 11 colour 1", "error unknown setting"},
        {"set 11 sensor 1.05 -0,1", "ok"},
        {"set 11 sensor 0 0", "error bad value"},
        {"set 11 sensor 1.05", "error usage"},
        {"set 10 sensor 1.05 0", "error no channel"},  // the controller's own address
        {"set 10 flowfail 6", "error bad value"},
        {"set 10 threshold 2", "error bad value"},
        {"reset all", "ok"},
        {"portstats 1", "ok port=1 frames=0 badfcs=0 short=0 overflow=0 unknown=0"},
        {"clear", "error usage"},
    };
    for (const auto& c : cases) {
        std::string answer = Control(stand, c.line);
        // rfind with position 0 looks at the beginning only, so this tests for a prefix.
        EXPECT_EQ(answer.rfind(c.answerStart, 0), 0u) << c.line << " -> " << answer;
    }
    // The empty optional tells the caller that the command is not one the stand knows. An error
    // text here would hide it from the server.
    EXPECT_EQ(Control(stand, "disconnect 1"), "(none)");  // the server's, not the stand's
    // 4.5 was typed with a decimal comma, and the refused -1 after it changed nothing.
    EXPECT_NEAR(stand.FindDevice(1, 11)->pipe.Pressure(), 4.5, 1e-12);
    EXPECT_EQ(stand.Controllers()[0].status, 255);
}

TEST_F(SimStandTest, DriftedSensorsAndFailingControllerCommands) {
    ASSERT_EQ(Control(stand, "set 11 pressure 4"), "ok");
    ASSERT_EQ(Control(stand, "set 11 sensor 1.05 0.1"), "ok");
    Bytes content = Content(stand.Handle(1, Request(11, sim::kCmdMeasure), 0).bytes);
    ASSERT_EQ(content.size(), 12u);
    // The sensor shows factor times pressure plus offset: 4.0 * 1.05 + 0.1 = 4.3.
    EXPECT_NEAR(sim::RawToPressure(Word(content, 4)), 4.0 * 1.05 + 0.1, 0.01);
    // The truth stays visible to tests.
    const std::string stats = Control(stand, "stats 11");
    EXPECT_NE(stats.find("pressure=4.0000"), std::string::npos) << stats;
    EXPECT_NE(stats.find("sensor=1.0500,0.1000"), std::string::npos) << stats;

    // Flowmeter 2 fails its check: refused and never reported bound.
    ASSERT_EQ(Control(stand, "set 10 flowfail 2"), "ok");
    EXPECT_TRUE(stand.Handle(1, Request(10, sim::kCmdBind, {2, 2}), 0).bytes.empty());
    Bytes status = Content(stand.Handle(1, Request(10, sim::kCmdStatus), 0).bytes);
    // Bit 1 is gone because flowmeter 2 fails, although it was bound to channel 2 from the start.
    EXPECT_EQ(status[2], 0x01);
    ASSERT_EQ(Control(stand, "set 10 flowfail 0"), "ok");
    status = Content(stand.Handle(1, Request(10, sim::kCmdStatus), 0).bytes);
    // The binding itself was kept while the flowmeter failed, so channel 2 returns without a new
    // bind command.
    EXPECT_EQ(status[2], 0x03);

    // A controller that ignores the threshold command, then takes it again.
    const Bytes code{0x12, 0x34};
    // The setting belongs to the controller but can be given through the address of one of its
    // channels.
    ASSERT_EQ(Control(stand, "set 11 threshold 0"), "ok");
    EXPECT_TRUE(stand.Handle(1, Request(11, sim::kCmdOutput, code), 0).bytes.empty());
    ASSERT_EQ(Control(stand, "set 11 threshold 1"), "ok");
    // A reply of four bytes, address, command and check sequence, is the plain acknowledgement.
    EXPECT_EQ(Content(stand.Handle(1, Request(11, sim::kCmdOutput, code), 0).bytes).size(), 4u);
}
