// The reader's serial port on a real pseudo-terminal linked as comN.
#include "platform/SerialPort.h"

#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// Gives each test a fresh pseudo-terminal: the test plays the device on master_, while the port
// under test opens the slave side through the link com7. OVIT_COM_DIR points the port number
// lookup at the temporary directory, so Open(7) finds that link. The fixture's own slave_ keeps
// the terminal alive when a port closes, and also lets a test inspect its settings.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256];
        ASSERT_EQ(::openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        ASSERT_EQ(::symlink(name, dir_.File("com7").c_str()), 0);
        ::setenv("OVIT_COM_DIR", dir_.Path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("OVIT_COM_DIR");
        // TearDown runs even if SetUp failed halfway, so -1 marks a descriptor that was never
        // opened or that a test has already closed.
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    // Collects bytes until count have arrived or two seconds pass. A shortfall comes back as a
    // shorter string, so the caller's comparison fails instead of the test hanging.
    std::string ReadMaster(size_t count) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            char buf[512];
            fd_set set;
            // select overwrites the set, and on Linux the timeout as well, so both are rebuilt on
            // each round.
            FD_ZERO(&set);
            FD_SET(master_, &set);
            timeval tv{0, 50000};
            if (::select(master_ + 1, &set, nullptr, nullptr, &tv) > 0) {
                const ssize_t n = ::read(master_, buf, sizeof buf);
                if (n > 0) got.append(buf, size_t(n));
            }
        }
        return got;
    }
    // Like ReadMaster, but through the port, where 0 means nothing came in time and the loop goes
    // on, while a negative result ends it. It can return more than count, since each read takes up
    // to 512 bytes.
    std::string ReadPort(TSerialPort& port, size_t count) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            uint8_t buf[512];
            const int n = port.Read(buf, sizeof buf, 100);
            if (n < 0) break;
            got.append(reinterpret_cast<char*>(buf), size_t(n));
        }
        return got;
    }

    testutil::TempDir dir_;
    int master_ = -1;
    int slave_ = -1;
};

TEST_F(SerialPortTest, EveryByteValueCrossesUnchangedBothWays) {
    TSerialPort port;
    ASSERT_TRUE(port.Open(7, 115200)) << port.Error();
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);  // CR, LF, XON, XOFF, ^C included
    // This passes only if Open put the terminal in raw mode: default settings would turn LF into
    // CR LF on output, and CR into LF on input.
    ASSERT_TRUE(port.Write(all));
    EXPECT_EQ(ReadMaster(all.size()), all);
    ASSERT_EQ(::write(master_, all.data(), all.size()), ssize_t(all.size()));
    EXPECT_EQ(ReadPort(port, all.size()), all);

    termios tio;
    // Line settings belong to the terminal and not to a descriptor, so slave_ shows what the port
    // configured.
    ASSERT_EQ(::tcgetattr(slave_, &tio), 0);
    EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(::cfgetospeed(&tio), speed_t(B115200));
}

TEST_F(SerialPortTest, ReadWaitsAtMostTheTimeOut) {
    TSerialPort port;
    ASSERT_TRUE(port.Open(7, 115200));
    uint8_t b;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(port.Read(&b, 1, 120), 0);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The lower bound allows 10 ms of timer slack; the upper one is loose so that a busy machine
    // still passes.
    EXPECT_GE(took.count(), 110);
    EXPECT_LT(took.count(), 1000);
}

TEST_F(SerialPortTest, PurgeDropsWhatWasWaiting) {
    TSerialPort port;
    ASSERT_TRUE(port.Open(7, 115200));
    ASSERT_EQ(::write(master_, "stale", 5), 5);
    // One read may take all five bytes or fewer, so only the first is compared; any left over fall
    // to the purge below.
    ASSERT_EQ(ReadPort(port, 1).substr(0, 1), "s");  // the bytes have arrived
    ASSERT_EQ(::write(master_, "stale", 5), 5);
    // Wait until the line has them, then purge.
    ::tcdrain(master_);
    port.Purge();
    uint8_t b[8];
    EXPECT_EQ(port.Read(b, sizeof b, 50), 0);
}

TEST_F(SerialPortTest, OpenFailures) {
    TSerialPort first;
    ASSERT_TRUE(first.Open(7, 115200));
    TSerialPort second;
    EXPECT_FALSE(second.Open(7, 115200)) << "a COM port is held exclusively";
    EXPECT_FALSE(second.Error().empty());
    first.Close();
    EXPECT_TRUE(second.Open(7, 115200)) << second.Error();

    TSerialPort other;
    EXPECT_FALSE(other.OpenPath(dir_.File("com8"), 115200));
    EXPECT_FALSE(other.OpenPath(dir_.Write("plain", "x"), 115200)) << "not a terminal";
    EXPECT_FALSE(other.Open(7, 12345)) << "not a standard speed";
    uint8_t b;
    // A port that is not open answers -1, which keeps it distinct from the 0 of a time-out.
    EXPECT_EQ(other.Read(&b, 1, 10), -1);
    EXPECT_FALSE(other.Write("x"));
}

TEST_F(SerialPortTest, HangUpReadsAsFailure) {
    TSerialPort port;
    ASSERT_TRUE(port.Open(7, 115200));
    ::close(slave_);
    slave_ = -1;
    ::close(master_);
    master_ = -1;
    uint8_t b;
    // With the master closed the terminal has hung up, and this must not look like a quiet line,
    // which would read as 0.
    EXPECT_EQ(port.Read(&b, 1, 200), -1);
}

}  // namespace
}  // namespace platform
