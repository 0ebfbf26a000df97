// The exported entries of libhdlc.so: names, argument passing, refusals.
#include "PtyDevice.h"
#include "hdlc.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>

using hdlctest::Reply0;
using hdlctest::TBytes;
using namespace std::chrono_literals;

namespace {

// Compares the dynamic symbol table with the exact set, so an extra exported symbol fails the test
// just as a missing one does.
TEST(Exports, ExactlyTheNineEntries) {
    const std::string command = std::string("nm -D --defined-only '") + HDLC_LIBRARY_PATH + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    std::array<char, 512> line{};
    while (std::fgets(line.data(), line.size(), pipe)) {
        char type = 0;
        char name[256] = {};
        // The address column is skipped and not counted, so 2 means that both type and name were
        // read. The width 255 leaves room for the terminator.
        if (std::sscanf(line.data(), "%*s %c %255s", &type, name) == 2)
            names.insert(name);
    }
    // A non-zero status means that nm itself failed, which would make the name set meaningless.
    ASSERT_EQ(::pclose(pipe), 0);
    const std::set<std::string> expected = {"hdlcInitComPort", "hdlcSetup",       "hdlcSetSpeed",
                                            "_hdlcSendDataDll", "hdlcCloseComPort", "hdlcScanOne",
                                            "hdlcVersion",      "_hdlcInPortDll",   "_hdlcOutPortDll"};
    EXPECT_EQ(names, expected);
}

TEST(Exports, VersionBeforeAnyPort) { EXPECT_EQ(hdlcVersion(), 43); }

// The calls share the library's state: timings set by one hdlcSetup stay in force until a later
// one changes them, so the order of the steps matters.
TEST(Exports, ExchangeThroughTheEntries) {
    hdlctest::TTempDir dir;
    ::setenv("OVIT_COM_DIR", dir.Path().c_str(), 1);
    constexpr int port = 11;
    hdlctest::TPtyDevice device(dir.Path(), port);
    device.Serve([](const hdlctest::TRequest& r) { return Reply0(r.Address, r.Command, r.Data); });

    uint8_t* reply = nullptr;
    int32_t length = -1;
    // Closed: refused at once, outputs still written.
    EXPECT_EQ(_hdlcSendDataDll(port, 0x30, 0x25, nullptr, 0, &reply, &length), HDLC_PORTNOOPEN);
    EXPECT_NE(reply, nullptr);
    EXPECT_EQ(length, 0);

    ASSERT_EQ(hdlcInitComPort(port, 115200), 1);
    hdlcSetup(200, 2, 5, 0);
    const uint8_t data[] = {0x7E, 0x42};
    // 0x330 has the low byte 0x30, which is the address the device must see below.
    ASSERT_EQ(_hdlcSendDataDll(port, 0x330, 0x20, data, 2, &reply, &length), HDLC_DATA);
    ASSERT_EQ(length, 2);
    EXPECT_EQ(TBytes(reply, reply + length), (TBytes{0x7E, 0x42}));
    EXPECT_EQ(device.Requests().at(0).Address, 0x30);

    const TBytes big(9991, 1);
    EXPECT_EQ(_hdlcSendDataDll(port, 0x30, 0x20, big.data(), 9991, &reply, &length), HDLC_MOREDATATX);
    // Both output pointers may be null; the exchange still takes place.
    EXPECT_EQ(_hdlcSendDataDll(port, 0x30, 0x20, data, 2, nullptr, nullptr), HDLC_DATA);
    // Only the two HDLC_DATA calls reached the device. The closed port and the 9991 bytes were
    // refused before anything was sent.
    EXPECT_EQ(device.RequestCount(), 2u);

    // Only the attempts change.
    hdlcSetup(-1, 3, -1, -1);
    hdlctest::TPtyDevice silent(dir.Path(), port + 1);
    ASSERT_EQ(hdlcInitComPort(port + 1, 115200), 1);
    silent.Serve([](const hdlctest::TRequest&) { return TBytes{}; });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(_hdlcSendDataDll(port + 1, 0x30, 0x25, nullptr, 0, &reply, &length), HDLC_TIMEOUT);
    // Three waits of 200 ms and two pauses of 5 ms make at least 610 ms, which proves that the -1
    // arguments kept the earlier values.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 3 * 200ms + 2 * 5ms);
    EXPECT_EQ(silent.RequestCount(), 3u);

    // Starts at a value no call returns, so the 0 below must have been written by the entry.
    int32_t got = -9;
    uint8_t buffer[8];
    EXPECT_EQ(_hdlcOutPortDll(port + 1, data, 2), 2);
    EXPECT_EQ(_hdlcInPortDll(port + 1, buffer, 8, &got), 0);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(_hdlcInPortDll(300, buffer, 8, &got), HDLC_PORTNOOPEN);
    EXPECT_EQ(_hdlcOutPortDll(0, data, 2), HDLC_PORTNOOPEN);

    EXPECT_EQ(hdlcCloseComPort(port), 1);
    EXPECT_EQ(hdlcCloseComPort(port + 1), 1);
    EXPECT_EQ(hdlcCloseComPort(port + 1), 1);  // not open: still true
    EXPECT_EQ(hdlcCloseComPort(256), 0);
    EXPECT_EQ(hdlcSetSpeed(port, 9600), 0);
    // These are the defaults of TTiming, put back for whatever test runs next in this process.
    hdlcSetup(100, 2, 10, 0);
    ::unsetenv("OVIT_COM_DIR");
}

}  // namespace
