// ovitctl calibrate against standsim: a drifted pressure sensor calibrated,
// saved, and read right after the next start.
#if __has_include("sim/testing/StandSim.h")
#include "platform/Process.h"
#include "sim/testing/StandSim.h"
#include "SimStation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using sim::testing::TTempDir;
using tooltest::Contains;
using tooltest::CopyDemoStation;
using tooltest::RunResult;

// Channel 0:0 of the demo station answers at 48.
constexpr const char* Channel00 = "48";

double Number(std::string text) {
    for (char& ch : text)
        if (ch == ',') ch = '.';
    return std::stod(text);
}

// The pressure column of a monitor line of channel 0:0, when it is one.
std::optional<double> Reading(const std::string& line) {
    if (!Contains(line, " 0   0 ") || !Contains(line, "HDLC_DATA")) return std::nullopt;
    const size_t start = line.find(" 0   0 ") + 7;
    return Number(line.substr(start, line.find_first_not_of(' ', start) + 6 - start));
}

TEST(OvitctlCalibrate, DriftedSensorReadsTheTruePressureAfterSaveAndRestart) {
    tooltest::TSimStation station;
    // A tight pipe, so the flow settles below the threshold; a sensor 5 % high.
    ASSERT_EQ(station.Sim.Control(std::string("set ") + Channel00 + " leak 0"), "ok");
    ASSERT_EQ(station.Sim.Control(std::string("set ") + Channel00 + " sensor 1.05 0"), "ok");

    const RunResult cal = station.Run("calibrate 0:0 --save");
    ASSERT_EQ(cal.code, 0) << cal.out << cal.err;
    EXPECT_TRUE(Contains(cal.out, "Точка 5,000 атм: датчик 5,2")) << cal.out;
    EXPECT_TRUE(Contains(cal.out, "Сохранено в " + station.Home + "/config.ini, раздел Controler0_Channel0")) << cal.out;

    // The next start: the channel must come up with the saved curve.
    platform::TChildProcess monitor;
    std::string error;
    ASSERT_TRUE(monitor.Start(OVITCTL_PATH, {"--home", station.Home, "monitor", "--target", "0:0:4"},
                              {"OVIT_COM_DIR=" + station.Sim.PortsDir()}, &error))
        << error;
    std::string out;
    std::optional<double> previous;
    double reading = -1;
    for (;;) {
        const std::optional<std::string> line = monitor.ReadLine(8000);
        ASSERT_TRUE(line) << "no settled reading\n" << out;
        out += *line + "\n";
        const std::optional<double> p = Reading(*line);
        if (!p) continue;
        // Two equal readings near the set-point: the pipe has settled.
        if (previous && std::abs(*p - *previous) < 0.002 && std::abs(*p - 4.0) < 0.3) {
            reading = *p;
            break;
        }
        previous = p;
    }
    const double truth = Number(station.Sim.Stats(Channel00).at("pressure"));
    EXPECT_EQ(monitor.Terminate(10000), 0);
    EXPECT_NEAR(reading, truth, 0.05) << out;
}

TEST(OvitctlCalibrate, AFlowThatNeverSettlesSavesNothing) {
    tooltest::TSimStation station;
    // A leaking hose: the meter never drops below the threshold.
    ASSERT_EQ(station.Sim.Control(std::string("set ") + Channel00 + " leak 200"), "ok");
    const std::string before = testutil::ReadAll(station.Home + "/config.ini");

    const RunResult cal = station.Run("calibrate 0:0 --targets load --save");
    EXPECT_EQ(cal.code, 1) << cal.out << cal.err;
    EXPECT_TRUE(Contains(cal.out, "Не удалось стабилизироваться")) << cal.out;
    EXPECT_FALSE(Contains(cal.out, "Сохранено")) << cal.out;
    EXPECT_EQ(testutil::ReadAll(station.Home + "/config.ini"), before);
}

TEST(OvitctlCalibrate, RefusesWhatItCannotDo) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    tooltest::ForEachUsageError(work.Path(), home, {
        {"calibrate", "К:КАН"},
        {"calibrate 0", "ожидается К:КАН: 0"},
        {"calibrate 0:x", "ожидается К:КАН: 0:x"},
        {"calibrate 0:0 --targets load,idle", "неизвестная точка в --targets: idle"},
        {"calibrate 0:0 --threshold much", "недопустимый порог расхода: much"},
        {"calibrate 7:0", "нет канала 7:0"},
    });
}

}  // namespace
#endif
