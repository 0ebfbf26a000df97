// The simulator's radio server in process, in simulated time: replies to
// every command the stand program sends, binding by track, blocks that read
// the channel's train, the tail valve's wave, and the fault words.
#include <gtest/gtest.h>

#include "sim/RadioServer.h"
#include "sim/SimStand.h"

namespace {

// The smallest stand that serves the tests: one controller on COM port 1 with a single channel at
// address 49. FindDevice(1, 49) and the track table below rely on these numbers.
sim::TSimStationConfig OneChannel() {
    sim::TSimStationConfig config;
    sim::TSimControllerConfig c;
    c.comPort = 1;
    c.adress = 48;
    c.fiveChannel = true;
    sim::TSimChannelConfig ch;
    ch.adr = 1;
    ch.address = 49;
    c.channels.push_back(ch);
    config.controllers.push_back(c);
    return config;
}

struct RadioServerTest : ::testing::Test {
    RadioServerTest() : stand(OneChannel(), 0), server(stand, Config()) {}

    static sim::TRadioServerConfig Config() {
        sim::TRadioServerConfig c;
        // Track 3 leads to the channel at address 49. It is the only track, so GET_TRAIN with
        // 1*2*3 can bind blocks 1 and 2, while 1*2*9 is answered with false.
        c.tracks[3] = 49;
        return c;
    }
    // Each reply ends with a zero byte, which is checked here and cut off so that the tests can
    // compare plain text. An empty reply counts as a failure, so tests that expect silence or a
    // flood call Handle directly.
    std::string Ask(const std::string& request, uint64_t now = 0) {
        std::string text = server.Handle(request, now).text;
        EXPECT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\0');
        return text.substr(0, text.size() - 1);
    }
    std::string Stats() { return server.Control({"stats"}); }

    // Must stay declared before the server, which is built from it: members are initialized in
    // this order, whatever the initializer list says.
    sim::TSimStand stand;
    sim::TRadioServer server;
};

TEST_F(RadioServerTest, AnswersEveryCommandOfTheProgram) {
    struct TCase {
        std::string request;
        std::string reply;
    };
    // The cases share one server and depend on their order: case 6 binds the pair that case 11
    // cancels, and case 8 reads the bytes that case 7 stored. Requests carry decimal numbers and
    // replies hexadecimal ones, so 37*1*44 is answered with 25, and the bytes come back as 01 2C.
    // Each reply repeats the NSEND number of its request.
    const std::vector<TCase> cases = {
        {"NSEND=1#COMMAND=OFFALLMI#", "NSEND=1#COMMAND=OFFALLMI#PARAMS=true#"},
        {"NSEND=2#COMMAND=WAYS#", "NSEND=2#COMMAND=WAYS#PARAMS=HEAD=1;3;5;7;9*END=2;4;6;8;10#"},
        {"NSEND=3#ADRMI=2#COMMAND=GET_LASTDATA#", "NSEND=3#ADRMI=2#COMMAND=GET_LASTDATA#PARAMS=DATA=MINOTUPDATED#"},
        {"NSEND=4#COMMAND=GET_TRAIN#PARAMS=1*2*9#", "NSEND=4#COMMAND=GET_TRAIN#PARAMS=false#"},  // no such track
        {"NSEND=5#COMMAND=GET_TRAIN#PARAMS=11*2*3#", "NSEND=5#COMMAND=GET_TRAIN#PARAMS=false#"},  // no such block
        {"NSEND=6#COMMAND=GET_TRAIN#PARAMS=1*2*3#", "NSEND=6#COMMAND=GET_TRAIN#PARAMS=true*ADRMI0=1*ADRMI1=2#"},
        {"NSEND=7#ADRMI=1#COMMAND=TRANSL*37*1*44#", "NSEND=7#ADRMI=1#COMMAND=TRANSL#PARAMS=25 00#"},
        {"NSEND=8#ADRMI=1#COMMAND=TRANSL*38#", "NSEND=8#ADRMI=1#COMMAND=TRANSL#PARAMS=26 00 02 01 2C#"},
        {"NSEND=9#ADRMI=1#COMMAND=VALVE#", "NSEND=9#ADRMI=1#COMMAND=VALVE#PARAMS=false#"},  // the head has no valve
        {"NSEND=10#ADRMI=2#COMMAND=WRST#", "NSEND=10#ADRMI=2#COMMAND=WRST#PARAMS=true#"},
        {"NSEND=11#COMMAND=CANCEL_TRAIN#PARAMS=1*2*3#", "NSEND=11#COMMAND=CANCEL_TRAIN#PARAMS=true*ADRMI0=1*ADRMI1=2#"},
        {"NSEND=12#COMMAND=GET_TRAIN#PARAMS=255*4*3#", "NSEND=12#COMMAND=GET_TRAIN#PARAMS=true*ADRMI0=255*ADRMI1=4#"},
    };
    for (const auto& c : cases) EXPECT_EQ(Ask(c.request), c.reply) << c.request;
    // Only the pair of the last case is left, as the one before it cancelled 1 and 2. OFFALLMI
    // then releases that one too.
    EXPECT_NE(Stats().find("bound=1 pair=255:4:3"), std::string::npos) << Stats();
    Ask("NSEND=13#COMMAND=OFFALLMI#");
    EXPECT_NE(Stats().find("bound=0"), std::string::npos) << Stats();
}

// Transparent commands carry bytes: a field that is no byte is no command,
// and never changes what the block holds.
TEST_F(RadioServerTest, TransparentFieldsThatAreNoBytesAreNoCommand) {
    const std::string noCommand = "\xED\xE5\xF2 \xEA\xEE\xEC\xE0\xED\xE4\xFB";
    // Stores the known bytes 01 2C first, so that the read after the loop shows whether a refused
    // command changed them.
    Ask("NSEND=1#ADRMI=1#COMMAND=TRANSL*37*1*44#");
    // The values sit where a careless conversion would let them through. 256 is one more than a
    // byte holds, and 4294967333 is 2^32 + 37, which cut to 32 bits would be the valid command 37.
    // 9223372036854775807 is the largest signed 64-bit number.
    for (const std::string command : {"TRANSL*37*88888888888888888*", "TRANSL*37*1*256", "TRANSL*37*-1*2",
                                      "TRANSL*4294967333", "TRANSL*37*x*1", "TRANSL*37*9223372036854775807*255"}) {
        EXPECT_EQ(Ask("NSEND=2#ADRMI=1#COMMAND=" + command + "#"),
                  "NSEND=2#ADRMI=1#COMMAND=TRANSL#PARAMS=" + noCommand + "#")
            << command;
    }
    EXPECT_EQ(Ask("NSEND=3#ADRMI=1#COMMAND=TRANSL*38#"), "NSEND=3#ADRMI=1#COMMAND=TRANSL#PARAMS=26 00 02 01 2C#");
    // 255 is the largest value accepted, and the trailing '*' does no harm; so the first command
    // in the loop fails because of its number, not its ending.
    EXPECT_EQ(Ask("NSEND=4#ADRMI=1#COMMAND=TRANSL*37*255*255*#"), "NSEND=4#ADRMI=1#COMMAND=TRANSL#PARAMS=25 00#");
    EXPECT_EQ(Ask("NSEND=5#ADRMI=1#COMMAND=TRANSL*38#"), "NSEND=5#ADRMI=1#COMMAND=TRANSL#PARAMS=26 00 02 FF FF#");
}

TEST_F(RadioServerTest, BlocksReadTheTrainAndItsValveWave) {
    sim::TSimDevice* device = stand.FindDevice(1, 49);
    ASSERT_NE(device, nullptr);
    sim::TTrainConfig train;
    train.wagons = 40;
    train.waveSpeedUp = 200.0;
    // The train is put on the channel that track 3 leads to, so the blocks bound below read this
    // one. Pipe and train both start at 5.0, and a minute of simulated time passes before the
    // first reading.
    device->train.emplace(train, 0);
    device->pipe.SetPressure(5.0);
    device->pipe.SetSetpoints(5.0, 0.3, 0.3);
    device->train->Fill(5.0);
    Ask("NSEND=1#COMMAND=GET_TRAIN#PARAMS=1*2*3#");
    stand.Advance(60000);

    const std::string head = Ask("NSEND=2#ADRMI=1#COMMAND=GET_LASTDATA#", 60000);
    const std::string tail = Ask("NSEND=3#ADRMI=2#COMMAND=GET_LASTDATA#", 60000);
    // The block reports a tenth of the model's number: 5.0 in the pipe reads as 0.5000.
    EXPECT_NE(head.find("PARAMS=PRESS=0.5000*DATA="), std::string::npos) << head;
    EXPECT_NE(tail.find("*WAVE=-1*AKB=1250*GPS=12"), std::string::npos) << tail;
    EXPECT_EQ(tail.find("PRESS=0.5000"), std::string::npos) << "the tail sits lower: " << tail;

    EXPECT_EQ(Ask("NSEND=4#ADRMI=2#COMMAND=VALVE#", 61000), "NSEND=4#ADRMI=2#COMMAND=VALVE#PARAMS=true#");
    // Reads the number after "WAVE=", five characters long; stoll stops at the next '*'. A block
    // that has seen no wave reports -1.
    const auto wave = [&](int address, uint64_t now) {
        const std::string r = Ask("NSEND=5#ADRMI=" + std::to_string(address) + "#COMMAND=GET_LASTDATA#", now);
        const size_t at = r.find("WAVE=");
        return std::stoll(r.substr(at + 5));
    };
    // The valve was opened at 61000, so 14 s have passed, enough for the wave to have reached both
    // ends. The times passed to the server only move forward in this test.
    const long long tailWave = wave(2, 75000);
    const long long headWave = wave(1, 75000);
    ASSERT_GT(tailWave, 0);
    // 40 wagons of 14 m at 200 m/s: 2.8 s from the tail to the head.
    EXPECT_NEAR(double(headWave - tailWave), 2800.0, 100.0);

    // WRST clears the wave of the addressed block alone: the tail goes back to -1 while the head
    // keeps its time.
    Ask("NSEND=6#ADRMI=2#COMMAND=WRST#", 75000);
    EXPECT_EQ(wave(2, 75000), -1);
    EXPECT_EQ(wave(1, 75000), headWave);
}

TEST_F(RadioServerTest, FaultsShapeTheNextReplies) {
    // The *1 limits the fault to a single reply, so the second request is answered normally
    // without a clear.
    EXPECT_EQ(server.Control({"fault", "refuse", "*1"}), "ok");
    EXPECT_EQ(Ask("NSEND=1#COMMAND=OFFALLMI#"), "NSEND=1#COMMAND=OFFALLMI#PARAMS=false#");
    EXPECT_EQ(Ask("NSEND=2#COMMAND=OFFALLMI#"), "NSEND=2#COMMAND=OFFALLMI#PARAMS=true#");

    EXPECT_EQ(server.Control({"fault", "chunks", "30"}), "ok");
    // The answer is split into text, sent at once, and later, due 30 ms after it. Joined, they
    // must give the whole reply with its zero byte, which is added as a char because a zero inside
    // the literal would end the string early.
    const sim::TRadioAnswer cut = server.Handle("NSEND=3#COMMAND=WAYS#", 0);
    EXPECT_EQ(cut.laterMs, 30u);
    EXPECT_EQ(cut.text + cut.later, std::string("NSEND=3#COMMAND=WAYS#PARAMS=HEAD=1;3;5;7;9*END=2;4;6;8;10#") + '\0');

    // Given without a count, the flood still gives way to the silence set after it, and the
    // silence lasts until clear.
    EXPECT_EQ(server.Control({"fault", "flood", "1000000"}), "ok");
    EXPECT_EQ(server.Handle("NSEND=4#COMMAND=WAYS#", 0).text.size(), 1000000u);
    EXPECT_EQ(server.Control({"fault", "silence"}), "ok");
    EXPECT_TRUE(server.Handle("NSEND=5#COMMAND=WAYS#", 0).text.empty());
    EXPECT_EQ(server.Control({"clear"}), "ok");
    EXPECT_FALSE(server.Handle("NSEND=6#COMMAND=WAYS#", 0).text.empty());

    // An unknown fault, a size that is not a number, a negative count, an unknown word and an
    // empty command. Each must be answered with an error, the empty list included, so no word may
    // be read before the length is checked.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"fault", "sparks"}, {"fault", "flood", "x"}, {"fault", "chunks", "*-1"}, {"dance"}, {}}) {
        EXPECT_EQ(server.Control(bad).rfind("error", 0), 0u);
    }
}

}  // namespace
