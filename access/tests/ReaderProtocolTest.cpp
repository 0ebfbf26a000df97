/*
 * Checks the reader link from the bottom up: checksums, the key's check byte and text, the text
 * frames, then whole sessions against a simulated reader. The session tests use no port and no
 * real clock. A fixture owns the time, hands it to the session with each byte and deadline, takes
 * out the requests and feeds back what the test's answer function returns. Tests therefore set
 * that function before starting the session, then compare the result, the requests sent and their
 * send times.
 */
#include "access/Crc.h"
#include "access/ReaderSession.h"
#include "access/WakeText.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

namespace access_core {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list)
        v.push_back(uint8_t(b));
    return v;
}

TEST(Crc, KnownValues) {
    struct Case { const char* name; std::vector<uint8_t> data; uint8_t initial; uint8_t expected; };
    // The ROM of the 1-Wire vendor's worked example gives A2.
    const Case cases[] = {
        {"single 01", Bytes({0x01}), 0, 0x5E},
        {"empty", {}, 0, 0x00},
        {"the link's own start", {}, 0xDE, 0xDE},
        {"ds1990 ROM 02 1C B8 01 00 00 00", Bytes({0x02, 0x1C, 0xB8, 0x01, 0x00, 0x00, 0x00}), 0, 0xA2},
    };
    for (const auto& c : cases) {
        // Reset() goes back to the start value given here, not to 0: the case that starts at 0xDE
        // must show 0xDE again afterwards.
        TCRC8 crc(c.initial);
        for (uint8_t b : c.data)
            crc.Add(b);
        EXPECT_EQ(crc.Value(), c.expected) << c.name;
        crc.Reset();
        EXPECT_EQ(crc.Value(), c.initial) << c.name;
    }
    TCRC16 crc16(0xFFFF);
    EXPECT_EQ(crc16.Value(), 0xFFFF);
    for (char c : std::string("123456789"))
        crc16.Add(uint8_t(c));
    EXPECT_EQ(crc16.Value(), 0x6F91);  // CRC-16/MCRF4XX check value
}

// Running the seven bytes through the CRC in stored order gives a different value, and a key that
// ends in it must be refused. Changing the order inside KeyCheckByte would reject keys that are
// sound now.
TEST(Key, CheckByteTakesBytesSixDownToOne) {
    const std::vector<uint8_t> seven = Bytes({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7});
    std::vector<uint8_t> key = seven;
    key.push_back(KeyCheckByte(seven));
    EXPECT_TRUE(KeyCheckOk(key));

    TCRC8 stored(0);
    for (uint8_t b : seven)
        stored.Add(b);
    // If both orders gave the same byte, the refusal expected below could not hold, so the test
    // stops here with the reason.
    ASSERT_NE(stored.Value(), key[7]) << "the orders must differ for this key";
    std::vector<uint8_t> forward = seven;
    forward.push_back(stored.Value());
    EXPECT_FALSE(KeyCheckOk(forward));

    key[7] ^= 0x01;
    EXPECT_FALSE(KeyCheckOk(key));
    // Seven bytes without a check byte are refused as well, so the length counts and not only the
    // sum.
    EXPECT_FALSE(KeyCheckOk(seven));
}

TEST(Key, DemoKeysCheckBytes) {
    EXPECT_EQ(KeyCheckByte(Bytes({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7})), 0x85);
    EXPECT_EQ(KeyCheckByte(Bytes({0x01, 0x12, 0x34, 0x56, 0x78, 0xAB, 0xCD})), 0x82);
}

TEST(Key, TextIsByteZeroFirstWithDashBeforeCheck) {
    // KeyText only formats. The check byte that fits these seven bytes is 85, yet 0C is printed as
    // given, so a text is no proof of a sound key.
    EXPECT_EQ(KeyText(Bytes({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7, 0x0C})), "01A2B3C4D5E6F7-0C");
}

TEST(TextFrame, RequestsAreTwelveCharacters) {
    TWakeFrame f;
    f.Address = ReaderAddress;
    f.Command = CmdStart;
    // After the colon come the address 5FFF, the command 41 and a four-digit length 0000, then the
    // closing semicolon: 1 + 4 + 2 + 4 + 1 = 12 characters.
    EXPECT_EQ(EncodeTextFrame(f), ":5FFF410000;");
    f.Command = CmdPoll;
    EXPECT_EQ(EncodeTextFrame(f), ":5FFF430000;");
    // Two data bytes make the length 0002 and add four digits, 0AFF, before the semicolon.
    f.Data = Bytes({0x0A, 0xFF});
    EXPECT_EQ(EncodeTextFrame(f), ":5FFF4300020AFF;");
}

// Stops at the first byte that completes or fails the frame, so later characters cannot disturb
// that state. Text that runs out early leaves the receiver in Collecting.
TTextFrameReceiver::TState FeedAll(TTextFrameReceiver& r, const std::string& text) {
    for (char c : text)
        if (r.Feed(uint8_t(c)) != TTextFrameReceiver::Collecting && r.State() != TTextFrameReceiver::AwaitStart)
            break;
    return r.State();
}

TEST(TextFrame, Replies) {
    struct Case { const char* name; std::string text; TTextFrameReceiver::TState state; int command; size_t length; };
    // Length 0080 is 128 bytes, hence 256 digits, and is the longest frame accepted; 0081 with 258
    // digits is one byte too many.
    const std::string longest = ":5FFF330080" + std::string(256, 'A') + ";";
    const std::string tooLong = ":5FFF330081" + std::string(258, 'A') + ";";
    const std::string endless = ":" + std::string(400, '0');
    const Case cases[] = {
        {"accepted, no data", ":5FFF330000;", TTextFrameReceiver::Done, 0x33, 0},
        {"lower case is upper case", ":5fff33000201ab;", TTextFrameReceiver::Done, 0x33, 2},
        {"not hex counts as 0", ":5FFFzz0000;", TTextFrameReceiver::Done, 0, 0},
        {"refused", ":5FFF220000;", TTextFrameReceiver::Done, 0x22, 0},
        {"no colon", "5FFF330000;", TTextFrameReceiver::Failed, -1, 0},
        {"garbage", "\xff\x00\x13", TTextFrameReceiver::Failed, -1, 0},
        {"cut short", ":5FFF3300", TTextFrameReceiver::Collecting, -1, 0},
        {"128 data bytes", longest, TTextFrameReceiver::Done, 0x33, 128},
        {"129 data bytes", tooLong, TTextFrameReceiver::Failed, -1, 0},
        {"length above capacity", ":5FFF330FFF;", TTextFrameReceiver::Failed, -1, 0},
        {"no end in sight", endless, TTextFrameReceiver::Failed, -1, 0},
        {"length larger than the data", ":5FFF330008AB;", TTextFrameReceiver::Done, 0x33, 8},
    };
    for (const auto& c : cases) {
        TTextFrameReceiver r;
        EXPECT_EQ(FeedAll(r, c.text), c.state) << c.name;
        // A command of -1 in the table marks cases that yield no frame; it is not compared.
        if (c.state == TTextFrameReceiver::Done) {
            EXPECT_EQ(r.Frame().Address, ReaderAddress) << c.name;
            EXPECT_EQ(r.Frame().Command, c.command) << c.name;
            // The size follows the length field, not the digits received: 0008 followed by the
            // single byte AB still gives 8 bytes.
            EXPECT_EQ(r.Frame().Data.size(), c.length) << c.name;
        }
    }
    // A frame cut short stays in Collecting until its owner calls Timeout().
    TTextFrameReceiver cut;
    FeedAll(cut, ":5FFF3300");
    cut.Timeout();
    EXPECT_EQ(cut.State(), TTextFrameReceiver::Failed);
}

// A reader on the other end of a simulated line: each request is answered
// by `answer` (nothing for silence), in simulated time.
class SimulatedReader : public ::testing::Test {
protected:
    using TAnswer = std::function<std::string(const std::string& request)>;

    // The first request is sent and answered in here, so `answer_` must be set before. Time is not
    // reset, so a second Start() in one test goes on from the current time.
    void Start() { session_ = std::make_unique<TReaderSession>(now_); Pump(); }

    // Runs the session until it finishes or `until` ms pass.
    void Run(uint64_t forMs) {
        const uint64_t end = now_ + forMs;
        while (!session_->Finished() && now_ < end) {
            // Time jumps straight to the next deadline, but not past the end of this run.
            const uint64_t next = std::min(session_->NextDeadline(), end);
            // Reply bytes advance the time too, so a deadline may already lie behind; the clock
            // must not run backwards.
            now_ = std::max(now_, next);
            session_->OnTime(now_);
            Pump();
        }
    }

    void Pump() {
        std::string out;
        // Bytes fed below can make the session queue another request, so the loop goes on until
        // nothing is left to send.
        while (session_->TakeOutput(out)) {
            requests_.push_back(out);
            sendTimes_.push_back(now_);
            const std::string reply = answer_ ? answer_(out) : std::string();
            for (char c : reply) {
                // An empty 12-character reply thus takes 12 ms, which can carry the time a little
                // past the end asked of Run().
                ++now_;  // a byte on the line
                session_->OnByte(uint8_t(c), now_);
            }
        }
    }

    static std::string Reply(int command, const std::vector<uint8_t>& data = {}) {
        TWakeFrame f;
        f.Address = ReaderAddress;
        f.Command = uint8_t(command);
        f.Data = data;
        return EncodeTextFrame(f);
    }

    uint64_t now_ = 1000;
    TAnswer answer_;
    std::unique_ptr<TReaderSession> session_;
    // Filled together with `sendTimes_`: the same index means the same request. Clear both or
    // neither.
    std::vector<std::string> requests_;
    std::vector<uint64_t> sendTimes_;
};

const std::vector<uint8_t> GoodKey = {0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7, KeyCheckByte({0x01, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7})};

TEST_F(SimulatedReader, KeyAfterAFewEmptyPolls) {
    int polls = 0;
    answer_ = [&](const std::string& req) {
        // The counter moves only for polls, because the comparison before it fails for the start
        // request.
        if (req == ":5FFF430000;" && ++polls == 4)
            return Reply(CmdAccepted, GoodKey);
        return Reply(CmdAccepted);
    };
    Start();
    EXPECT_TRUE(session_->Waiting());
    Run(10000);
    EXPECT_EQ(session_->Result(), rrKey);
    EXPECT_EQ(session_->KeyText(), KeyText(GoodKey));
    EXPECT_EQ(requests_.front(), ":5FFF410000;");
    EXPECT_EQ(requests_.back(), ":5FFF430000;") << "no stop after a key";
    // Four polls were sent, but only the three empty ones cost a step of the countdown.
    EXPECT_EQ(session_->Countdown(), ReaderCountdown - 3);
    // Polls keep a 100 ms rhythm.
    for (size_t i = 2; i < sendTimes_.size(); ++i)
        EXPECT_EQ(sendTimes_[i] - sendTimes_[i - 1], 100u);
}

TEST_F(SimulatedReader, BadCheckByte) {
    std::vector<uint8_t> bad = GoodKey;
    // The frame remains well formed; only the key inside fails its check (85 becomes C5).
    bad[7] ^= 0x40;
    answer_ = [&](const std::string& req) { return req == ":5FFF430000;" ? Reply(CmdAccepted, bad) : Reply(CmdAccepted); };
    Start();
    Run(1000);
    EXPECT_EQ(session_->Result(), rrBadKey);
    EXPECT_EQ(session_->ErrorText(), "Неисправный ключ!");
    EXPECT_TRUE(session_->KeyText().empty());
}

TEST_F(SimulatedReader, CountdownRunsOutAndStopsTheReader) {
    answer_ = [&](const std::string&) { return Reply(CmdAccepted); };
    Start();
    EXPECT_EQ(session_->TimeText(), "Время ожидания: 20 сек");
    Run(ReaderTickMs);
    // One step down still shows 20 seconds and eleven steps down show 19, so a begun second is not
    // cut off.
    EXPECT_EQ(session_->Countdown(), ReaderCountdown - 1);
    EXPECT_EQ(session_->TimeText(), "Время ожидания: 20 сек");
    Run(10 * ReaderTickMs);
    EXPECT_EQ(session_->Countdown(), ReaderCountdown - 11);
    EXPECT_EQ(session_->TimeText(), "Время ожидания: 19 сек");
    Run(60000);
    EXPECT_EQ(session_->Result(), rrTimedOut);
    EXPECT_EQ(session_->Countdown(), 0);
    EXPECT_EQ(session_->TimeText(), "Время ожидания: 0 сек");
    EXPECT_EQ(requests_.back(), ":5FFF420000;");
    // One start, one poll for each countdown step and one stop.
    EXPECT_EQ(requests_.size(), 1u + ReaderCountdown + 1u);
}

TEST_F(SimulatedReader, CancelSendsStopEvenToASilentReader) {
    bool silent = false;
    answer_ = [&](const std::string&) { return silent ? std::string() : Reply(CmdAccepted); };
    Start();
    Run(350);
    // The answer function holds `silent` by reference, so this takes effect from the next request
    // on.
    silent = true;
    session_->Cancel(now_);
    Pump();
    Run(2000);
    EXPECT_EQ(session_->Result(), rrCancelled);
    EXPECT_EQ(requests_.back(), ":5FFF420000;");
}

// How each kind of bad reply to the start request ends, and how many
// tries it costs.
TEST_F(SimulatedReader, BadRepliesToStart) {
    struct Case { const char* name; std::string reply; TReadResult result; int tries; };
    // Reply(0x41) has the same text as the start request itself, so a mere echo does not count as
    // acceptance.
    const Case cases[] = {
        {"silence", "", rrStartFailed, 3},
        {"garbage", "\x13\x37garbage", rrStartFailed, 3},
        {"cut short", ":5FFF33", rrStartFailed, 3},
        {"too long", ":5FFF330081" + std::string(258, '0') + ";", rrStartFailed, 3},
        {"other command", Reply(0x41), rrStartFailed, 3},
        {"refused: no retry", Reply(CmdRefused), rrStartFailed, 1},
        {"accepted", Reply(CmdAccepted), rrRunning, 1},
    };
    for (const auto& c : cases) {
        requests_.clear();
        sendTimes_.clear();
        answer_ = [&](const std::string&) { return c.reply; };
        Start();
        // The accepted case runs for only 10 ms, ending before the first poll, which would
        // otherwise raise the count of requests above 1.
        Run(c.result == rrRunning ? 10 : 5000);
        EXPECT_EQ(session_->Result(), c.result) << c.name;
        EXPECT_EQ(int(requests_.size()), c.tries) << c.name;
    }
}

TEST_F(SimulatedReader, SilentRetriesArePacedByByteTimeoutAndPause) {
    answer_ = [&](const std::string&) { return std::string(); };
    Start();
    Run(5000);
    ASSERT_EQ(sendTimes_.size(), 3u);
    // With no byte received, the byte timeout counts from the sending of the request; the pause
    // follows it.
    EXPECT_EQ(sendTimes_[1] - sendTimes_[0], uint64_t(ReaderByteTimeoutMs + ReaderRetryPauseMs));
    EXPECT_EQ(sendTimes_[2] - sendTimes_[1], uint64_t(ReaderByteTimeoutMs + ReaderRetryPauseMs));
}

TEST_F(SimulatedReader, ReaderGoesSilentMidWait) {
    int polls = 0;
    answer_ = [&](const std::string& req) {
        if (req == ":5FFF430000;" && ++polls > 5)
            return std::string(":5FFF33");  // starts a reply, then nothing
        return Reply(CmdAccepted);
    };
    Start();
    Run(60000);
    EXPECT_EQ(session_->Result(), rrNoAnswer);
    EXPECT_EQ(session_->ErrorText(), "Считыватель не отвечает!");
    // Five good polls, then one poll tried ReaderTries times: a half reply costs a try just as
    // silence does.
    EXPECT_EQ(polls, 5 + ReaderTries);
}

TEST_F(SimulatedReader, RefusedPollIsNotRetried) {
    int polls = 0;
    answer_ = [&](const std::string& req) {
        if (req == ":5FFF430000;" && ++polls == 2)
            return Reply(CmdRefused);
        return Reply(CmdAccepted);
    };
    Start();
    Run(60000);
    // A refusal after a good start ends as rrNoAnswer at once; rrStartFailed is kept for the start
    // request.
    EXPECT_EQ(session_->Result(), rrNoAnswer);
    EXPECT_EQ(polls, 2);
}

TEST_F(SimulatedReader, OtherCommandIsRetriedThenTaken) {
    int polls = 0;
    answer_ = [&](const std::string& req) {
        if (req != ":5FFF430000;")
            return Reply(CmdAccepted);
        ++polls;
        // The first two replies carry a sound key under another command and must not be taken;
        // only the accepted one counts.
        return polls < 3 ? Reply(0x44, GoodKey) : Reply(CmdAccepted, GoodKey);
    };
    Start();
    Run(60000);
    EXPECT_EQ(session_->Result(), rrKey);
    EXPECT_EQ(polls, 3);
}

}  // namespace
}  // namespace access_core
