// standsim as a process: real pseudo-terminals, the control socket, faults
// as a client on the line meets them, and a clean stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Process.h"
#include "sim/Conversions.h"
#include "sim/Frame.h"
#include "sim/StationConfig.h"
#include "sim/testing/StandSim.h"

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// A channel answers at its controller's address plus its Adr: 10 + 1 = 11 and 10 + 2 = 12 on com1,
// 1 + 2 = 3 and 1 + 5 = 6 on com2. The tests below use these sums, so a change here has to be
// carried over to them.
const char* kStation =
    "; Тестовая станция\n"
    "[Controler0]\nComPort=1\nAdress=10\n5Channel=1\n"
    "[Controler0_Channel0]\nAdr=1\n"
    "[Controler0_Channel1]\nAdr=2\n"
    "[Controler1]\nComPort=2\nChannelNM=1\n"
    "[Controler1_Channel0]\nAdr=2\n"
    "[Controler1_Channel1]\nAdr=5\n";

// The host end of a port, opened the way the link library opens it.
class TPortClient {
public:
    // O_NOCTTY keeps the port from becoming the test's controlling terminal, and O_CLOEXEC keeps
    // it out of programs started later. If opening fails, fd_ stays -1 and IsOpen tells the test.
    // The object owns the descriptor and closes it, so it must not be copied.
    explicit TPortClient(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return;
        termios tio{};
        tcgetattr(fd_, &tio);
        // Without raw mode the terminal would echo, translate line ends and hold input back until
        // a newline, which ruins binary frames.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    ~TPortClient() {
        if (fd_ >= 0) close(fd_);
    }
    bool IsOpen() const { return fd_ >= 0; }
    bool HungUp() const { return hungUp_; }

    void Send(uint8_t address, uint8_t command, const Bytes& data = {}) {
        Write(sim::BuildRequest(address, command, data));
    }

    void Write(const Bytes& bytes) {
        size_t written = 0;
        // write may take just a part of the bytes, so the rest is offered again from where it
        // stopped.
        while (written < bytes.size()) {
            ssize_t n = write(fd_, bytes.data() + written, bytes.size() - written);
            // ASSERT leaves this function, not the calling test. It also keeps the loop from
            // spinning when nothing can be written.
            ASSERT_GT(n, 0);
            written += static_cast<size_t>(n);
        }
    }

    // Reads until `done` holds for what arrived, the deadline passes or the
    // line hangs up.
    Bytes ReadUntil(const std::function<bool(const Bytes&)>& done, int timeoutMs) {
        // What has arrived is returned in every case, so after a timeout a test can still look at
        // the partial reply. A chunk is taken whole: bytes behind the awaited ones come along and
        // do not wait for the next call.
        Bytes in;
        auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done(in)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the time left is worked
            // out afresh and ends the loop if it is used up.
            if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            uint8_t chunk[4096];
            ssize_t n = read(fd_, chunk, sizeof chunk);
            // When the other side of a pseudo-terminal is closed, read fails or returns 0. Either
            // one counts as a hang-up.
            if (n <= 0) {
                hungUp_ = true;
                break;
            }
            in.insert(in.end(), chunk, chunk + n);
        }
        return in;
    }

    // Bytes up to and including the flag that closes the first frame.
    Bytes ReadFrame(int timeoutMs = 2000) { return ReadUntil(FrameComplete, timeoutMs); }

    // Noise before the first flag is skipped, and so are repeated flags, because two flags in a
    // row do not enclose a frame. 7E 7E 0B is still open, and the next 7E closes it. Flag bytes
    // inside the data are escaped on the line, so a bare 7E is a real boundary.
    static bool FrameComplete(const Bytes& in) {
        auto open = std::find(in.begin(), in.end(), sim::kFlag);
        if (open == in.end()) return false;
        auto first = std::find_if(open, in.end(), [](uint8_t b) { return b != sim::kFlag; });
        return std::find(first, in.end(), sim::kFlag) != in.end();
    }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

Bytes Content(const Bytes& wire) {
    return sim::FrameContent(wire);
}

// The condition is tried before the clock is looked at, so it is checked at least once even with a
// timeout of 0.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (Clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class StandSimProcessTest : public ::testing::Test {
protected:
    // The configuration has to be on disk before a test constructs its TStandSim, which is given
    // this folder.
    void SetUp() override { sim::testing::WriteStationConfig(station.Path(), kStation); }
    sim::testing::TTempDir station;
};

}  // namespace

TEST_F(StandSimProcessTest, RepliesOnTheConfiguredPorts) {
    sim::testing::TStandSim standsim(station.Path());
    EXPECT_EQ(standsim.Ports(), (std::vector<std::string>{"com1", "com2"}));
    // The control socket is for its owner alone, read and write. The mask leaves out bits that are
    // not permissions of owner, group or others.
    EXPECT_EQ(std::filesystem::status(standsim.ControlPath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The ports are links to pseudo-terminals. Clients use the fixed name, while the terminal
    // behind it may change.
    EXPECT_TRUE(std::filesystem::is_symlink(standsim.PortPath(1)));
    EXPECT_TRUE(std::filesystem::is_symlink(standsim.PortPath(2)));

    TPortClient com1(standsim.PortPath(1));
    ASSERT_TRUE(com1.IsOpen());
    com1.Send(11, 0x25);
    Bytes reply = com1.ReadFrame();
    Bytes content = Content(reply);
    ASSERT_EQ(content.size(), 12u) << "reply bytes: " << reply.size();
    EXPECT_EQ(reply.front(), sim::kFlag);
    EXPECT_EQ(reply.back(), sim::kFlag);
    EXPECT_EQ(content[0], 11);
    EXPECT_EQ(content[1], 0x25);
    EXPECT_EQ(sim::FcsUpdate(sim::kFcsInit, content), sim::kFcsGoodResidue);
    double feed = sim::RawToPressure((content[6] << 8) | content[7]);
    EXPECT_GE(feed, 7.49);
    EXPECT_LE(feed, 8.01);

    // Set-point codes with flag and escape bytes in them arrive intact.
    com1.Send(12, 0x20, {0x7E, 0x7D, 0x08, 0x88, 0x04, 0x44});
    content = Content(com1.ReadFrame());
    ASSERT_EQ(content.size(), 4u);
    EXPECT_EQ(content[1], 0x20);
    // The statistics come over the control socket, not over the line, so the test waits until the
    // codes appear there.
    auto stats = standsim.WaitStats("1:12", [](const auto& s) { return s.count("codes") > 0; });
    EXPECT_EQ(stats["result"], "ok");
    // 0x7E7D is 126 * 256 + 125 = 32381, 0x0888 is 2184 and 0x0444 is 1092.
    EXPECT_EQ(stats["codes"], "32381,2184,1092");
    EXPECT_NEAR(std::stod(stats["target"]), sim::DecodeValueCode(0x7E7D), 1e-4);
    EXPECT_NEAR(std::stod(stats["rise"]), 0.3, 1e-3);
    EXPECT_NEAR(std::stod(stats["fall"]), 0.15, 1e-3);
    EXPECT_EQ(stats["cmd20"], "1");
    // The measurement above went to address 11, so the count at 12 stays 0.
    EXPECT_EQ(stats["cmd25"], "0");

    // The status, byte for byte: bound-flowmeter mask, 0, status; FCS low first.
    com1.Send(11, 0xA9);
    // 0x0B is address 11 and 0xA9 the command. A channel's address answers the status as well as
    // the controller's own does.
    EXPECT_EQ(com1.ReadFrame(), (Bytes{0x7E, 0x0B, 0xA9, 0x03, 0x00, 0x03, 0x3A, 0x0E, 0x7E}));

    // The module controller on com2: its own address answers the status.
    TPortClient com2(standsim.PortPath(2));
    com2.Send(1, 0xA9);
    EXPECT_EQ(com2.ReadFrame(), (Bytes{0x7E, 0x01, 0xA9, 0x03, 0x00, 0x03, 0x92, 0x42, 0x7E}));

    // Unknown commands and addresses: silence, and the line stays usable.
    com2.Send(3, 0x55);
    com2.Send(9, 0x25);
    com2.Send(6, 0x25);
    content = Content(com2.ReadFrame());
    ASSERT_EQ(content.size(), 12u);
    EXPECT_EQ(content[0], 6);
    EXPECT_EQ(standsim.Stats("2:3")["cmd55"], "1");
    // The four frames are the status, the unknown command, the request to 9 and the measurement at
    // 6. Just address 9 counts as unknown; the command 0x55 is counted at its device.
    EXPECT_EQ(standsim.Control("portstats 2"), "ok port=2 frames=4 badfcs=0 short=0 overflow=0 unknown=1");
}

TEST_F(StandSimProcessTest, FaultsAsTheLineShowsThem) {
    sim::testing::TStandSim standsim(station.Path());
    TPortClient com1(standsim.PortPath(1));
    ASSERT_TRUE(com1.IsOpen());
    com1.Send(11, 0xA9);
    const Bytes good = com1.ReadFrame();
    ASSERT_TRUE(TPortClient::FrameComplete(good));
    // The good reply without its last flag serves twice: as the expected result of noclose and as
    // a sign to stop reading.
    const Bytes unclosed(good.begin(), good.end() - 1);

    // The checks compare with replies captured above, so they are std::function and not plain
    // pointers. waitMs is an upper limit, and only silence has to sit it out.
    struct Case {
        const char* fault;
        int waitMs;
        std::function<void(const Bytes& in, int elapsedMs)> check;
    };
    const Case cases[] = {
        {"silence", 300, [](const Bytes& in, int) { EXPECT_TRUE(in.empty()); }},
        {"noclose", 2000,
         [&](const Bytes& in, int) { EXPECT_EQ(in, unclosed); }},
        {"delay 250", 2000,
         [&](const Bytes& in, int elapsed) {
             EXPECT_EQ(in, good);
             // The 10 ms below the ordered 250 leave room for rounding in the timers.
             EXPECT_GE(elapsed, 240);
         }},
        {"noise 4", 2000,
         [&](const Bytes& in, int) {
             ASSERT_EQ(in.size(), good.size() + 4);
             EXPECT_TRUE(std::equal(good.begin(), good.end(), in.begin() + 4));
         }},
        {"wrongaddr", 2000, [](const Bytes& in, int) { EXPECT_EQ(Content(in)[0], 12); }},
        {"badfcs", 2000,
         [](const Bytes& in, int) { EXPECT_NE(sim::FcsUpdate(sim::kFcsInit, Content(in)), sim::kFcsGoodResidue); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_EQ(standsim.Control(std::string("fault 11 ") + c.fault + " *1"), "ok");
        // The clock starts before the request is sent, so the measured time includes the whole
        // delay.
        auto start = Clock::now();
        com1.Send(11, 0xA9);
        // Done at a whole frame, or at the good reply without its closing flag.
        Bytes in = com1.ReadUntil([&](const Bytes& got) { return TPortClient::FrameComplete(got) || got == unclosed; },
                                  c.waitMs);
        int elapsed = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
        c.check(in, elapsed);
        // The fault was for one request only: the next reply is good again.
        com1.Send(11, 0xA9);
        EXPECT_EQ(com1.ReadFrame(), good);
    }

    // A flood: more than the host's 40000-byte receive limit, no closing flag.
    ASSERT_EQ(standsim.Control("fault 11 flood 41000 *1"), "ok");
    com1.Send(11, 0xA9);
    // The end is found by size, since a frame with one flag never counts as complete. 41001 is the
    // opening flag plus 41000 bytes.
    Bytes flood = com1.ReadUntil([](const Bytes& in) { return in.size() >= 41001; }, 5000);
    EXPECT_EQ(flood.size(), 41001u);
    EXPECT_EQ(std::count(flood.begin(), flood.end(), sim::kFlag), 1);
}

TEST_F(StandSimProcessTest, DisconnectTakesThePortAwayAndBringsItBack) {
    // The fault is given at the start of the program, in the same words the control command takes
    // after "fault".
    sim::testing::TStandSim standsim(station.Path(), {"11 disconnect 300 *1"});
    std::string link = standsim.PortPath(1);
    {
        TPortClient com1(link);
        com1.Send(11, 0x25);
        Bytes in = com1.ReadFrame(2000);
        // The read ended because the line went away and not because time ran out. The empty result
        // shows that no part of a reply came first.
        EXPECT_TRUE(com1.HungUp());
        EXPECT_TRUE(in.empty());
    }
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::is_symlink(link); }, 3000));
    // The old descriptor belongs to the terminal that is gone, so a new client has to open the
    // link again.
    TPortClient again(link);
    ASSERT_TRUE(again.IsOpen());
    again.Send(11, 0x25);
    EXPECT_EQ(Content(again.ReadFrame()).size(), 12u);

    // By command: gone until told to come back.
    ASSERT_EQ(standsim.Control("disconnect 1"), "ok");
    // No waiting here: the link must be gone by the time the command answers "ok".
    EXPECT_FALSE(std::filesystem::exists(link));
    // The client notices a hang-up only while it reads, so this read is needed before HungUp can
    // be asked.
    again.ReadFrame(1000);
    EXPECT_TRUE(again.HungUp());
    EXPECT_EQ(standsim.Control("disconnect 7"), "error no port 7");
    ASSERT_EQ(standsim.Control("reconnect 1"), "ok");
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}

TEST_F(StandSimProcessTest, GarbageOnTheLineAndTheSocketChangesNothing) {
    sim::testing::TStandSim standsim(station.Path());
    TPortClient com1(standsim.PortPath(1));
    ASSERT_TRUE(com1.IsOpen());

    // Flags, escapes, short and broken frames, a frame far too long.
    Bytes garbage{0x7E, 0x7E, 0x7D, 0x7E, 0x01, 0x7E, 0x0B, 0x25, 0x00, 0x00, 0x7E, 0x7D, 0x7D, 0x7D};
    // A fixed seed and a simple generator give the same 3000 bytes in each run, so a failure can
    // be repeated. The bits from 16 up are taken because the lowest ones of such a generator
    // repeat after a few steps.
    uint32_t x = 12345;
    for (int i = 0; i < 3000; ++i) {
        x = x * 1103515245u + 12345u;
        garbage.push_back(static_cast<uint8_t>(x >> 16));
    }
    // This flag ends the random part, so the 12000 bytes after it form a frame of their own, the
    // one that is counted as an overflow below.
    garbage.push_back(0x7E);
    garbage.insert(garbage.end(), 12000, 0x41);
    garbage.push_back(0x7E);
    com1.Write(garbage);
    // Whatever the garbage made the devices say, the next request is served.
    com1.Send(11, 0x25);
    // Random bytes may happen to form a request and draw a reply. Each flag is therefore tried as
    // the start of a frame, until one holds a measurement from 11 with a good check sequence.
    auto measurementArrived = [](const Bytes& in) {
        for (size_t i = 0; i < in.size(); ++i) {
            if (in[i] != sim::kFlag) continue;
            Bytes c = sim::FrameContent(std::span(in).subspan(i));
            if (c.size() == 12 && c[0] == 11 && c[1] == 0x25 &&
                sim::FcsUpdate(sim::kFcsInit, c) == sim::kFcsGoodResidue) {
                return true;
            }
        }
        return false;
    };
    // ReadUntil also returns when time runs out, so the condition is put to the result once more.
    EXPECT_TRUE(measurementArrived(com1.ReadUntil(measurementArrived, 2000)));
    std::string portStats = standsim.Control("portstats 1");
    EXPECT_NE(portStats.find("overflow=1"), std::string::npos) << portStats;

    // Nonsense on the control socket gets an error line, a line without end
    // that never stops gets the client dropped; the simulator goes on.
    EXPECT_EQ(standsim.Control(""), "error empty command");
    EXPECT_EQ(standsim.Control("\x01\xff stats"), "error unknown command: \x01\xff");
    // An empty answer means that the client was dropped without a reply. The ping after it shows
    // that the next command is served.
    EXPECT_EQ(standsim.Control(std::string(10000, 'a')), "");
    EXPECT_EQ(standsim.Control("ping"), "ok");
    EXPECT_TRUE(standsim.Running());
}

TEST_F(StandSimProcessTest, StopRemovesLinksAndExitsCleanly) {
    sim::testing::TStandSim standsim(station.Path());
    // The folder's path is kept for the checks after the program has stopped.
    std::string ports = standsim.PortsDir();
    ASSERT_TRUE(std::filesystem::exists(ports + "/com1"));
    EXPECT_EQ(standsim.Stop(), 0);
    EXPECT_FALSE(std::filesystem::exists(ports + "/com1"));
    // is_symlink looks at the link itself. A link left behind that points to a closed terminal
    // would be found here, while exists follows it to the missing target.
    EXPECT_FALSE(std::filesystem::is_symlink(ports + "/com2"));
    EXPECT_FALSE(std::filesystem::exists(standsim.ControlPath()));
}

TEST_F(StandSimProcessTest, RefusesToStartOnBadInput) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
    };
    std::string ports = station.Path() + "/ports";
    // Status 1 is for a station that cannot be read, 2 for a command line that is wrong. A fault
    // that makes no sense belongs to the command line, so it gives 2 as well.
    const Case cases[] = {
        {"no station", {"--station", station.Path() + "/none", "--ports", ports}, 1},
        {"no ports option", {"--station", station.Path()}, 2},
        {"unknown option", {"--station", station.Path(), "--ports", ports, "--baud", "9600"}, 2},
        {"bad fault", {"--station", station.Path(), "--ports", ports, "--fault", "11 melt"}, 2},
    };
    for (const auto& c : cases) {
        platform::TChildProcess process;
        ASSERT_TRUE(process.Start(sim::testing::StandSimPath(), c.args)) << c.name;
        EXPECT_FALSE(process.ReadLine(5000).has_value()) << c.name;  // no ready line
        EXPECT_EQ(process.Wait(5000), c.status) << c.name;
    }
    // The rows share one folder, so this single check covers the starts that were given it.
    EXPECT_FALSE(std::filesystem::exists(ports + "/com1"));
}

TEST(StandSimDemoStation, StartsOnTheDemoStation) {
    const char* source = std::getenv("OVIT_SOURCE_DIR");
    if (!source || !std::filesystem::exists(std::string(source) + "/station/config.ini")) {
        GTEST_SKIP() << "no demo station in this tree";
    }
    std::string station = std::string(source) + "/station";
    sim::testing::TStandSim standsim(station);
    EXPECT_FALSE(standsim.Ports().empty());
    EXPECT_EQ(standsim.Control("ping"), "ok");

    // Every configured channel answers a measurement request at its address.
    for (const auto& controller : sim::LoadStationConfig(station + "/config.ini").controllers) {
        // The client is closed at the end of each round, before the next controller's port is
        // opened.
        TPortClient port(standsim.PortPath(controller.comPort));
        ASSERT_TRUE(port.IsOpen());
        for (const auto& channel : controller.channels) {
            port.Send(channel.address, 0x25);
            // The reply is read before the next request goes out, so an answer cannot be taken for
            // that of another channel.
            Bytes content = Content(port.ReadFrame());
            EXPECT_EQ(content.size(), 12u) << "Controler" << controller.index << "_Channel" << channel.index;
        }
    }
}
