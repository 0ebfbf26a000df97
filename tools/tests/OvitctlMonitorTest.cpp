// ovitctl monitor against standsim on a copy of the demo station, run as a
// service engineer would run it over SSH.
#if __has_include("sim/testing/StandSim.h")
#include "platform/Ini.h"
#include "platform/Process.h"
#include "sim/testing/StandSim.h"
#include "RunOvitctl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using sim::testing::TTempDir;

using tooltest::Contains;
using tooltest::CopyDemoStation;
using tooltest::RunResult;

// A short run to its end, with OVIT_COM_DIR pointing at `ports`.
RunResult Ovitctl(const TTempDir& work, const std::string& ports, const std::string& args) {
    // The shared runner takes the arguments before the ports directory, the reverse of this
    // wrapper's order. Both are strings, so swapping them still compiles.
    return tooltest::RunOvitctl(work.Path(), args, ports);
}

// The monitor is started without --seconds, so it runs until it is told to stop. That is why this
// test uses a child process, reads it line by line and terminates it, instead of calling the
// blocking Ovitctl helper.
TEST(OvitctlMonitor, PrintsLiveReadingsAndOnStopLeavesEveryChannelAtTheBasePressure) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    // The simulator reads the same station folder as ovitctl, so the copy has to exist first. Its
    // PortsDir is handed to the child through OVIT_COM_DIR.
    sim::testing::TStandSim standsim(home);

    platform::TChildProcess ovitctl;
    std::string error;
    ASSERT_TRUE(ovitctl.Start(OVITCTL_PATH, {"--home", home, "monitor", "--target", "0:0:4,0:1:1"},
                              {"OVIT_COM_DIR=" + standsim.PortsDir()}, &error))
        << error;
    std::vector<std::string> lines;
    bool reading = false;
    // Each line is kept while waiting, because the port and set-point messages checked at the end
    // are printed around the first reading. If no line arrives in time, the assertion ends the
    // test, so the loop cannot hang on a silent child.
    while (!reading) {
        const std::optional<std::string> line = ovitctl.ReadLine(5000);
        ASSERT_TRUE(line) << "no reading of channel 0:0";
        lines.push_back(*line);
        // Both marks must stand on one line: the address alone also fits lines that are not a
        // successful exchange.
        reading = Contains(*line, " 0   0 ") && Contains(*line, "HDLC_DATA");
    }
    // Ctrl+C or SIGTERM: an orderly stop, not a kill.
    EXPECT_EQ(ovitctl.Terminate(10000), 0);
    while (const auto line = ovitctl.ReadLine(1000)) lines.push_back(*line);

    // The lines are joined into one text so that a failed expectation can print the whole session.
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    EXPECT_TRUE(Contains(out, "COM1 (" + standsim.PortsDir() + "/com1): открыт")) << out;
    // The option 0:0:4 names no rates, and 1 / 1 is what the monitor reports for them.
    EXPECT_TRUE(Contains(out, "Канал 0:0: уставка 4,000 атм, темп 1 / 1 атм/с")) << out;
    EXPECT_TRUE(Contains(out, " время,с  К КАН  давл,атм   расход   НМ,атм связь  результат")) << out;
    EXPECT_TRUE(Contains(out, "Опрос остановлен; каналы переведены на 5,000 атм, порты закрыты")) << out;
    // The shutdown pass: PressAfterCloseTrain (0,50 МПа) at rates 0.9, active or not.
    for (const char* address : {"49", "50", "2"}) {
        SCOPED_TRACE(address);
        // The first code is the pressure and the other two are the rates. Their ratio shows it: 5
        // atm / 0.9 is 5.556, and so is 36408 / 6553. A channel left at its own --target would
        // show another first code.
        EXPECT_EQ(standsim.Stats(address)["codes"], "36408,6553,6553");
    }
}

TEST(OvitctlMonitor, BoundBlocksReportThePipeThroughTheRadioServer) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    // The copy's radio port is 0: the simulator takes a free one and tells it.
    sim::testing::TStandSim standsim(home);
    // The port must be known and written to config.ini before ovitctl starts, since the child
    // learns the radio server's port from that file.
    const std::string port = standsim.Control("radio port");
    ASSERT_TRUE(Contains(port, "ok port=")) << port;
    // The reply's prefix "ok port=" is eight characters long, so substr(8) leaves the digits
    // alone: "ok port=40123" gives "40123". The assertion above guards the cut.
    platform::TIniFile(home + "/config.ini").WriteString("NetConnect", "IPVoktPort", port.substr(8));
    // 48 is the address of channel 0:0. The value 4.5 is set before the monitor starts, so both
    // block readings below can be compared with one known pipe pressure.
    ASSERT_EQ(standsim.Control("set 48 pressure 4.5"), "ok");

    platform::TChildProcess ovitctl;
    std::string error;
    // The --bind fields are controller, channel, head block, tail block and way, so 0:0:1:2:1 ties
    // blocks 1 and 2 on way 1 to channel 0:0.
    ASSERT_TRUE(ovitctl.Start(OVITCTL_PATH, {"--home", home, "monitor", "--activate", "0:0", "--bind", "0:0:1:2:1"},
                              {"OVIT_COM_DIR=" + standsim.PortsDir()}, &error))
        << error;
    std::string out;
    bool head = false, tail = false;
    // Head and tail readings may come on different lines and in either order, so each flag stays
    // set once its line has been seen.
    while (!(head && tail)) {
        const std::optional<std::string> line = ovitctl.ReadLine(8000);
        ASSERT_TRUE(line) << "no block reading\n" << out;
        out += *line + "\n";
        // The simulator command takes a decimal point, while the monitor prints a comma and three
        // decimals: 4.5 becomes 4,500.
        head = head || (Contains(*line, "голова   1") && Contains(*line, "4,500"));
        tail = tail || (Contains(*line, "хвост   2") && Contains(*line, "4,500"));
    }
    EXPECT_EQ(ovitctl.Terminate(10000), 0);
    EXPECT_TRUE(Contains(out, "Канал 0:0: датчики 1 (голова) и 2 (хвост), путь 1")) << out;
    // This asks the server's side: the pair has to reach the radio server, not just be printed by
    // ovitctl.
    EXPECT_TRUE(Contains(standsim.Control("radio stats"), "pair=1:2:1"));
}

TEST(OvitctlMonitor, EmulatedStandNeedsNoPorts) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    // With --seconds the monitor ends by itself, so the blocking helper will do. The ports
    // directory is the plain work folder, which holds no simulated ports.
    const RunResult r = Ovitctl(work, work.Path(), "--home " + home + " monitor --seconds 1.5 --emulate --activate 0:0");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_TRUE(Contains(r.out, "COM1 (")) << r.out;
    EXPECT_TRUE(Contains(r.out, "): эмуляция")) << r.out;
    EXPECT_TRUE(Contains(r.out, "HDLC_DATA")) << r.out;
    EXPECT_TRUE(Contains(r.out, "Опрос остановлен (эмуляция)")) << r.out;
}

TEST(OvitctlMonitor, RefusesWhatItCannotDo) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    struct Case {
        const char* args;
        int code;
        const char* message;
    };
    // Exit code 2 marks a usage error. The message quotes the offending piece, not the whole
    // option: for 0:0:4:0:1 it is the zero rate, for 0:0:abc the pressure. A tail block of 255
    // counts as having no address.
    const Case cases[] = {
        {"--activate 7:0", 2, "нет канала 7:0"},
        {"--activate 0", 2, "ожидается К:КАН в --activate: 0"},
        {"--target 0:0:abc", 2, "недопустимое значение в --target: abc"},
        {"--target 0:0:-1", 2, "недопустимое значение в --target: -1"},
        {"--target 0:0:4:0:1", 2, "недопустимое значение в --target: 0"},
        {"--seconds x", 2, "недопустимое значение в --seconds: x"},
        {"--bind 0:0:1:2", 2, "ожидается К:КАН:ГОЛОВА:ХВОСТ:ПУТЬ в --bind: 0:0:1:2"},
        {"--bind 0:0:1:255:1", 2, "у хвостового датчика должен быть адрес"},
        {"--bind 9:0:1:2:1", 2, "нет канала 9:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // Emulation takes the ports out of play, so each refusal here can come only from the
        // arguments.
        const RunResult r = Ovitctl(work, work.Path(), "--home " + home + " monitor --emulate " + c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(Contains(r.err, c.message)) << r.err;
    }

    // No port to open and no emulation: said plainly, nothing polled.
    const std::string absent = work.Path() + "/absent";
    // The arguments are valid this time and the station is at fault, hence code 1 rather than 2.
    // Its single controller sits on port 200, which does not exist in the work folder.
    std::filesystem::create_directories(absent);
    sim::testing::WriteStationConfig(absent, "[Controler0]\nComPort=200\n5Channel=1\n[Controler0_Channel0]\nAdr=1\n");
    const RunResult r = Ovitctl(work, work.Path(), "--home " + absent + " monitor --seconds 1");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(Contains(r.err, "ни один COM-порт не открыт")) << r.err;
    // The port that failed is still named on standard output, while the reason for giving up goes
    // to standard error.
    EXPECT_TRUE(Contains(r.out, "COM200")) << r.out;
}

}  // namespace
#endif
