// Exchanges through a real pseudo-terminal against a test device.
#include "Link.h"
#include "PtyDevice.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <termios.h>

using hdlctest::Concat;
using hdlctest::Frame;
using hdlctest::Reply0;
using hdlctest::TBytes;
using hdlctest::TPtyDevice;
using hdlctest::TRequest;
using namespace std::chrono_literals;

namespace {

constexpr int kPort = 7;
constexpr uint8_t kAdr = 0x31;
constexpr uint8_t kCmd = 0x25;

// Gives each test a fresh directory, log, link and pseudo-terminal device. The directory is
// declared first and so destroyed last, after the objects that use paths inside it.
class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("OVIT_COM_DIR", dir_.Path().c_str(), 1);
        // TLink keeps a reference to the log, so the log has to exist first.
        log_ = std::make_unique<hdlc::TExchangeLog>(dir_.Path() + "/hdlc.log");
        link_ = std::make_unique<hdlc::TLink>(*log_);
        device_.reset();  // its link goes with it
        device_ = std::make_unique<TPtyDevice>(dir_.Path(), kPort);
    }
    // The link goes before the log it refers to, and closes its ports while the device still
    // exists.
    void TearDown() override {
        link_.reset();
        device_.reset();
        log_.reset();
        ::unsetenv("OVIT_COM_DIR");
    }

    // Flushes first so that lines still held by the log reach the file. Binary mode leaves the
    // \r\n endings as written, which the counts below rely on.
    std::string LogText() {
        log_->Flush();
        std::ifstream in(log_->Path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The search resumes one character after each hit, so overlapping matches count too.
    static int Count(const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }
    // Answers each request with the next scripted reply; silent past the end.
    void Script(std::vector<TBytes> replies) {
        // The callback owns the replies and its position in them, hence the mutable lambda; each
        // Script call starts again from the first reply.
        device_->Serve([replies = std::move(replies), i = size_t{0}](const TRequest&) mutable {
            return i < replies.size() ? replies[i++] : TBytes{};
        });
    }
    // Copies the reply data out, since the next exchange reuses the buffer. Empty when RxLength is
    // 0.
    TBytes RxData() const { return TBytes(link_->RxBuffer(), link_->RxBuffer() + link_->RxLength()); }

    hdlctest::TTempDir dir_;
    std::unique_ptr<hdlc::TExchangeLog> log_;
    std::unique_ptr<hdlc::TLink> link_;
    std::unique_ptr<TPtyDevice> device_;
};

// One exchange with up to two attempts. Requests tells how many of them the device must have seen,
// which shows whether a reply led to a retry.
struct TExchangeCase {
    const char* Name;
    int Mode;
    std::vector<TBytes> Replies;  // one per attempt
    int Result;
    TBytes Data;
    size_t Requests;
};

// Covers each way an attempt can end. A wrong address, a wrong command, a bad FCS or silence leads
// to a second attempt, and the last attempt decides the result; a good reply ends the exchange at
// once. A truncated frame and garbage without a flag both end as time-outs, because no closing
// flag arrives.
TEST_F(LinkTest, ExchangeResultsByReply) {
    // Holds an escape byte and the device's own address but no flag, so the receiver must skip all
    // of it.
    const TBytes noise{0x00, 0x13, 0xAA, 0x7D, 0x31};
    // Contains both bytes that need escaping, so the reply also tests the unescaping on the way
    // in.
    const TBytes data{0x10, 0x7E, 0x7D, 0x20};
    const TExchangeCase cases[] = {
        {"data", 0, {Reply0(kAdr, kCmd, data)}, HDLC_DATA, data, 1},
        {"address, command and FCS only", 0, {Reply0(kAdr, kCmd, {})}, HDLC_OK, {}, 1},
        {"noise before the flag", 0, {Concat(noise, Reply0(kAdr, kCmd, {5}))}, HDLC_DATA, {5}, 1},
        {"two opening flags", 0, {Concat({0x7E}, Reply0(kAdr, kCmd, {6}))}, HDLC_DATA, {6}, 1},
        {"other address twice", 0, {Reply0(0x32, kCmd, {1}), Reply0(0x32, kCmd, {1})}, HDLC_ERR, {}, 2},
        {"other command twice", 0, {Reply0(kAdr, 0x26, {1}), Reply0(kAdr, 0x26, {1})}, HDLC_ERR, {}, 2},
        {"other address, then right", 0, {Reply0(0x32, kCmd, {1}), Reply0(kAdr, kCmd, {2})}, HDLC_DATA, {2}, 2},
        {"bad FCS twice", 0, {Frame({kAdr, kCmd, 1, 0, 0}, false), Frame({kAdr, kCmd, 1, 0, 0}, false)},
         HDLC_ERRORCRC, {}, 2},
        {"bad FCS, then right", 0, {Frame({kAdr, kCmd, 1, 0, 0}, false), Reply0(kAdr, kCmd, {3})}, HDLC_DATA, {3}, 2},
        {"silent", 0, {}, HDLC_TIMEOUT, {}, 2},
        {"silent, then right", 0, {TBytes{}, Reply0(kAdr, kCmd, {4})}, HDLC_DATA, {4}, 2},
        {"truncated frame", 0, {TBytes{0x7E, kAdr, kCmd, 0x01}}, HDLC_TIMEOUT, {}, 2},
        {"garbage without a flag", 0, {TBytes{0x01, 0x02, 0x03, 0x7D}}, HDLC_TIMEOUT, {}, 2},
        {"mode 1 data", 1, {Frame({kAdr, 8, 9})}, HDLC_DATA, {8, 9}, 1},
        {"mode 1 address and FCS", 1, {Frame({kAdr})}, HDLC_OK, {}, 1},
        {"mode 1 bad FCS", 1, {Frame({kAdr, 8, 0, 0}, false), Frame({kAdr, 8, 0, 0}, false)}, HDLC_ERRORCRC, {}, 2},
        {"mode 2 no check sequence", 2, {Frame({kAdr, 0xAA, 0xBB}, false)}, HDLC_DATA, {0xAA, 0xBB}, 1},
        {"mode 2 takes any second byte", 2, {Frame({kAdr, 0x99}, false)}, HDLC_DATA, {0x99}, 1},
        {"mode 2 other address", 2, {Frame({0x30, 1}, false), Frame({0x30, 1}, false)}, HDLC_ERR, {}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        device_.reset();  // its link goes with it
        // A new device starts with a request count of 0 and without bytes left over from the case
        // before.
        device_ = std::make_unique<TPtyDevice>(dir_.Path(), kPort);
        ASSERT_TRUE(link_->OpenPort(kPort, 115200));
        link_->SetTiming(60, 2, 1, c.Mode);
        Script(c.Replies);
        const int result = link_->Exchange(kPort, kAdr, kCmd, nullptr, 0);
        EXPECT_EQ(result, c.Result);
        // Also proves that failed exchanges and replies without data leave RxLength at 0.
        EXPECT_EQ(RxData(), c.Data);
        EXPECT_EQ(device_->RequestCount(), c.Requests);
        // Without this the next OpenPort would find the port open and only set its speed, still
        // holding the descriptor of the old device.
        EXPECT_TRUE(link_->ClosePort(kPort));
    }
}

// The device serves no replies here, so the request stays unread on the line and can be compared
// byte by byte. A single attempt keeps it to one frame.
TEST_F(LinkTest, RequestBytesOnTheLine) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(20, 1, 0, 0);
    const TBytes data{0x7E, 0x01, 0x7D};
    EXPECT_EQ(link_->Exchange(kPort, 0x130, 0x120, data.data(), 3), HDLC_TIMEOUT);
    // Only the low bytes of address and command count.
    const TBytes expected = Concat({0xFF}, Frame({0x30, 0x20, 0x7E, 0x01, 0x7D}));
    // Asks for one byte more than expected, so that a surplus byte would show up as a difference.
    EXPECT_EQ(device_->Read(expected.size() + 1, 300ms), expected);
}

// Three time-outs of 50 ms and two pauses of 50 ms make 250 ms; the lower limit leaves 5 ms for
// clock differences. The upper limit catches extra attempts or waits.
TEST_F(LinkTest, SilentDeviceCostsEveryAttemptAndPause) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(50, 3, 50, 0);
    Script({});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_TIMEOUT);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_GE(elapsed, 245ms);
    EXPECT_LT(elapsed, 1000ms);
    ASSERT_EQ(device_->RequestCount(), 3u);
    const auto requests = device_->Requests();
    // Requests are 50 + 50 = 100 ms apart, checked with the same 5 ms of slack.
    EXPECT_GE(requests[1].At - requests[0].At, 95ms);  // time-out + pause
    EXPECT_GE(requests[2].At - requests[1].At, 95ms);
    const std::string log = LogText();
    // Each attempt logs the sent frame and a receive line, which is empty after silence. The
    // result, -2 for a time-out, is logged once at the end.
    EXPECT_EQ(Count(log, " -7-> FF 7E 31 25"), 3);
    EXPECT_EQ(Count(log, " <-7-\r\n"), 3);
    EXPECT_EQ(Count(log, "result=-2\r\n"), 1);
}

// Zero is a valid number of attempts: the loop never runs and the result keeps its initial
// HDLC_OK. HDLC_OK alone therefore does not prove that a device answered.
TEST_F(LinkTest, NoAttemptsSendsNothing) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(20, 0, 0, 0);
    Script({});
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_OK);
    EXPECT_EQ(device_->RequestCount(), 0u);
}

// The device has a reply ready, but the link must not wait for it. Returning within 150 ms, less
// than one 200 ms time-out, shows that no read took place.
TEST_F(LinkTest, BroadcastIsSentOnceAndNotAnswered) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(200, 3, 10, 0);
    Script({Reply0(0xFF, kCmd, {1})});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_->Exchange(kPort, 0xFF, 0x20, nullptr, 0), HDLC_OK);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);
    // Exchange returns right after writing, perhaps before the device has read the request, so the
    // test waits for it here.
    ASSERT_TRUE(device_->WaitForRequests(1, 2s));
    EXPECT_EQ(device_->Requests()[0].Address, 0xFF);
    EXPECT_TRUE(device_->Requests()[0].FcsOk);
    EXPECT_EQ(link_->RxLength(), 0);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, " -7-> FF 7E FF 20"), 1);
    // A broadcast returns from inside the loop and skips the result line.
    EXPECT_EQ(Count(log, "result="), 0);
}

// Too long, negative, and null with a length are all refused before a frame is built, so the
// device sees nothing.
TEST_F(LinkTest, RequestDataLimits) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(200, 1, 0, 0);
    Script({Reply0(kAdr, kCmd, {})});
    // One byte over the limit. Each 0x7E takes two bytes on the line, so the same data also make
    // the worst case for the 9990-byte request.
    const TBytes big(9991, 0x7E);
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, big.data(), 9991), HDLC_MOREDATATX);
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, big.data(), -1), HDLC_MOREDATATX);
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 3), HDLC_MOREDATATX);
    EXPECT_EQ(device_->RequestCount(), 0u);
    // The largest request, every byte escaped, arrives whole.
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, big.data(), 9990), HDLC_OK);
    ASSERT_EQ(device_->RequestCount(), 1u);
    EXPECT_TRUE(device_->Requests()[0].FcsOk);
    EXPECT_EQ(device_->Requests()[0].Data, TBytes(9990, 0x7E));
}

// Checks both sides of the receive limit: the largest reply that fits, then one that runs past the
// buffer.
TEST_F(LinkTest, LargestReplyAndOversizedReply) {
    ASSERT_TRUE(link_->OpenPort(kPort, 921600));
    link_->SetTiming(200, 2, 1, 0);
    // 39999 stored bytes is the most a frame may hold before its closing flag.
    const TBytes largest(hdlc::kRxSize - 5, 0x7D);
    TBytes oversized{0x7E};
    // The 40000th of these 40010 bytes fills the buffer before any closing flag, which gives
    // Overflow.
    oversized.insert(oversized.end(), hdlc::kRxSize + 10, 0x11);
    Script({Reply0(kAdr, kCmd, largest), oversized, oversized});
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_DATA);
    EXPECT_EQ(RxData(), largest);
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_MOREDATARX);
    EXPECT_EQ(link_->RxLength(), 0);
    // One request for the good reply and two for the oversized one, because an overflow is retried
    // like a time-out.
    EXPECT_EQ(device_->RequestCount(), 3u);
}

// With bytes arriving all the time the per-byte time-out never fires, so the receiver must end the
// exchange. Plain bytes fill the buffer; flags and escapes store nothing and run into the limit on
// bytes seen.
TEST_F(LinkTest, FloodingDeviceEndsWithAResult) {
    struct TCase {
        const char* Name;
        uint8_t Fill;
    };
    for (const TCase& c : {TCase{"noise", 0x55}, TCase{"flags", 0x7E}, TCase{"escapes", 0x7D}}) {
        SCOPED_TRACE(c.Name);
        device_.reset();  // its link goes with it
        device_ = std::make_unique<TPtyDevice>(dir_.Path(), kPort);
        ASSERT_TRUE(link_->OpenPort(kPort, 921600));
        link_->SetTiming(100, 1, 0, 0);
        // 120000 bytes are more than the 2 x 40000 + 4 within which the receiver has to give up.
        TBytes flood(3 * hdlc::kRxSize, c.Fill);
        // Opens the frame, so that the fill bytes are not merely skipped as noise.
        flood[0] = 0x7E;
        Script({flood});
        EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_MOREDATARX);
        EXPECT_TRUE(link_->ClosePort(kPort));
    }
}

// The device closes its end on the first request. Reads then report an error, which Receive turns
// into a time-out at once instead of waiting the full 500 ms.
TEST_F(LinkTest, PortThatDisappearsMidExchange) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(500, 3, 10, 0);
    device_->Serve([this](const TRequest&) {
        device_->CloseMaster();
        return TBytes{};
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_TIMEOUT);
    // A second exchange on the dead line must also return a result and not hang.
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_TIMEOUT);
    // Well inside the 2 x 3 x 500 ms the time-outs would allow.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3000ms);
    EXPECT_TRUE(link_->ClosePort(kPort));
}

// The second exchange gets no reply, yet RxLength must drop to 0: Exchange clears it before its
// first attempt, so old data are not mistaken for a new answer.
TEST_F(LinkTest, ReplyStateKeptUntilTheNextExchange) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(60, 1, 0, 0);
    Script({Reply0(kAdr, kCmd, {1, 2, 3}), TBytes{}});
    ASSERT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_DATA);
    EXPECT_EQ(RxData(), (TBytes{1, 2, 3}));
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_TIMEOUT);
    EXPECT_EQ(link_->RxLength(), 0);
}

// The two extra bytes may already have been read from the driver in the same burst as the reply.
// Read hands out such buffered bytes first, and Purge drops them only when the next exchange
// starts.
TEST_F(LinkTest, BytesAfterTheReplyStayForARawRead) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(100, 1, 0, 0);
    Script({Concat(Reply0(kAdr, kCmd, {9}), {0xAA, 0xBB})});
    ASSERT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_DATA);
    uint8_t buffer[2] = {};
    ASSERT_EQ(link_->InPort(kPort, buffer, 2), 2);
    EXPECT_EQ(TBytes(buffer, buffer + 2), (TBytes{0xAA, 0xBB}));
}

// Follows one port through a refused open, an open, speed changes and a close, then checks the log
// line of each step.
TEST_F(LinkTest, OpenSetsRawEightNOneAndReopenOnlyChangesSpeed) {
    EXPECT_FALSE(link_->OpenPort(kPort, 12345));  // no such line speed: the port stays closed
    EXPECT_EQ(link_->Exchange(kPort, kAdr, kCmd, nullptr, 0), HDLC_PORTNOOPEN);
    ASSERT_TRUE(link_->OpenPort(kPort, 19200));
    termios tio;
    // Both ends of a pseudo-terminal share one set of terminal settings, so the device's end shows
    // what Open applied.
    ASSERT_EQ(::tcgetattr(device_->Master(), &tio), 0);
    EXPECT_EQ(::cfgetospeed(&tio), B19200);
    EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_FALSE(tio.c_cflag & (PARENB | CSTOPB));
    EXPECT_FALSE(tio.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(tio.c_iflag & (IXON | ICRNL));
    EXPECT_FALSE(tio.c_oflag & OPOST);

    // The port is already open, so this takes the SetSpeed path and logs ReInitComPort together
    // with a SetSpeed line.
    EXPECT_TRUE(link_->OpenPort(kPort, 921600));
    EXPECT_EQ(device_->Baud(), 921600);
    EXPECT_TRUE(link_->SetSpeed(kPort, 57600));
    EXPECT_EQ(device_->Baud(), 57600);
    EXPECT_FALSE(link_->SetSpeed(kPort, 12345));
    // A refused speed leaves the former one in force.
    EXPECT_EQ(device_->Baud(), 57600);
    EXPECT_TRUE(link_->ClosePort(kPort));
    EXPECT_FALSE(link_->SetSpeed(kPort, 57600));

    const std::string log = LogText();
    EXPECT_EQ(Count(log, " -7-> InitComPort, Speed=12345, Result=False\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> InitComPort, Speed=19200, Result=True\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> ReInitComPort\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> SetSpeed=921600, Result=True\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> SetSpeed=12345, Result=False\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> CloseComPort, Result=True\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> SetSpeed=57600, Result=False\r\n"), 1);
}

// Three kinds of refusal: numbers outside 1 to 255, the range from 240 that has no transport, and
// a valid number without a device. Only the first kind makes Exchange log a line.
TEST_F(LinkTest, RefusedPorts) {
    struct TCase {
        int Port;
        const char* OpenLine;  // logged by OpenPort
        bool SendLogged;       // whether Exchange logs the invalid address
    };
    const TCase cases[] = {
        {0, " -0-> InitComPort. Недопустимый адрес!", true},
        {256, " -256-> InitComPort. Недопустимый адрес!", true},
        {-3, " --3-> InitComPort. Недопустимый адрес!", true},
        {240, " -240-> InitPortIP", false},
        {255, " -255-> InitPortIP", false},
        {9, " -9-> InitComPort, Speed=19200, Result=False", false},  // no such device
    };
    ::setenv("OVIT_COM_DIR", "/nonexistent-hdlc-dir", 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Port);
        // With the directory missing, port 9 maps to /dev/ttyS8. On a machine that has this device
        // the case would open real hardware, so it is skipped.
        if (c.Port == 9 && ::access("/dev/ttyS8", F_OK) == 0)
            continue;
        EXPECT_FALSE(link_->OpenPort(c.Port, 19200));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(link_->Exchange(c.Port, kAdr, kCmd, nullptr, 0), HDLC_PORTNOOPEN);
        // A refusal must come at once, without any time-out or pause.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 20ms);
        uint8_t buffer[4];
        EXPECT_EQ(link_->InPort(c.Port, buffer, 4), HDLC_PORTNOOPEN);
        EXPECT_EQ(link_->OutPort(c.Port, buffer, 4), HDLC_PORTNOOPEN);
        const std::string log = LogText();
        EXPECT_EQ(Count(log, c.OpenLine), 1);
        const std::string sendLine = " -" + std::to_string(c.Port) + "-> hdlcSend. Недопустимый адрес!";
        EXPECT_EQ(Count(log, sendLine), c.SendLogged ? 1 : 0);
        const bool valid = c.Port >= 1 && c.Port <= 255;
        // Closing a port that is not open succeeds for any number from 1 to 255; only invalid
        // numbers give false.
        EXPECT_EQ(link_->ClosePort(c.Port), valid);
        const std::string closeLine = " -" + std::to_string(c.Port) +
                                      (valid ? "-> CloseComPort, Result=True" : "-> CloseComPort. Недопустимый адрес!");
        // Reads the log again, because the text above was taken before ClosePort wrote its line.
        EXPECT_EQ(Count(LogText(), closeLine), 1);
    }
}

// Each argument is judged on its own: the first call changes the attempts and leaves the other
// three at their defaults.
TEST_F(LinkTest, SetTimingKeepsWhatIsNegativeOrUnknown) {
    link_->SetTiming(-1, 5, -1, -1);
    EXPECT_EQ(link_->Timing().ResponseTimeout, 100);
    EXPECT_EQ(link_->Timing().Attempts, 5);
    EXPECT_EQ(link_->Timing().RetryPause, 10);
    EXPECT_EQ(link_->Timing().ReplyMode, 0);
    link_->SetTiming(7, -1, 3, 2);
    // Mode 3 is unknown and the rest are negative, so this call must change nothing and mode 2
    // stays.
    link_->SetTiming(-1, -1, -1, 3);
    EXPECT_EQ(link_->Timing().ResponseTimeout, 7);
    EXPECT_EQ(link_->Timing().RetryPause, 3);
    EXPECT_EQ(link_->Timing().ReplyMode, 2);
}

// Raw transfers bypass framing in both directions, so flag and escape values pass through as plain
// bytes.
TEST_F(LinkTest, RawOutAndIn) {
    ASSERT_TRUE(link_->OpenPort(kPort, 115200));
    link_->SetTiming(100, -1, -1, -1);
    const TBytes out{0x7E, 0x00, 0x7D, 0xFF};
    EXPECT_EQ(link_->OutPort(kPort, out.data(), 4), 4);
    EXPECT_EQ(device_->Read(5, 300ms), out);  // unframed, unescaped

    device_->Write({1, 2, 3, 4, 5});
    uint8_t buffer[16] = {};
    // Read returns as soon as the requested 3 bytes are there; 4 and 5 stay queued for the next
    // call.
    EXPECT_EQ(link_->InPort(kPort, buffer, 3), 3);
    EXPECT_EQ(TBytes(buffer, buffer + 3), (TBytes{1, 2, 3}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link_->InPort(kPort, buffer, 16), 2);  // the rest, then the time-out
    // Two bytes do not satisfy a request for 16, so the call waits out its 100 ms and then returns
    // what it has.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 95ms);
    EXPECT_EQ(TBytes(buffer, buffer + 2), (TBytes{4, 5}));
    // A count of 0 returns before the null check and without a wait; a null buffer with a positive
    // count gives -1.
    EXPECT_EQ(link_->InPort(kPort, buffer, 0), 0);
    EXPECT_EQ(link_->InPort(kPort, nullptr, 4), -1);
    EXPECT_EQ(link_->OutPort(kPort, nullptr, 4), -1);
    const std::string log = LogText();
    EXPECT_EQ(Count(log, " -7-> 01 02 03\r\n"), 1);
    EXPECT_EQ(Count(log, " -7-> 04 05\r\n"), 1);
}

}  // namespace
