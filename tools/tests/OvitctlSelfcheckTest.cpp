// ovitctl selfcheck against standsim: one channel driven alone through the
// check's set-points, in МПа, and its link loss measured.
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

TEST(OvitctlSelfcheck, DrivesTheChannelAloneInMegapascalsAndMeasuresTheLink) {
    tooltest::TSimStation station;
    platform::TChildProcess ovitctl;
    std::string error;
    ASSERT_TRUE(ovitctl.Start(OVITCTL_PATH,
                              {"--home", station.Home, "selfcheck", "0:1", "--actions", "release,link", "--link-seconds", "3"},
                              {"OVIT_COM_DIR=" + station.Sim.PortsDir()}, &error))
        << error;
    std::string out;
    const auto readUntil = [&](const std::string& part) {
        while (!Contains(out, part)) {
            const std::optional<std::string> line = ovitctl.ReadLine(10000);
            if (!line) return false;
            out += *line + "\n";
        }
        return true;
    };
    ASSERT_TRUE(readUntil("уставка 0,50 МПа, ожидание 10,0 с")) << out;
    // 0,5 МПа is 5 atm at the check's rate, whatever unit the station shows.
    sim::testing::TStandSim::TStats stats =
        station.Sim.WaitStats("49", [](const auto& s) { return s.count("target") && s.at("target") == "5.0000"; }, 3000);
    EXPECT_EQ(stats["target"], "5.0000");
    EXPECT_EQ(stats["rise"], "0.2000");
    // Channel 0:0 is not polled while the check runs.
    const std::string before = station.Sim.Stats("48")["cmd25"];
    // A busy machine may lose an exchange or two; the text is what matters.
    ASSERT_TRUE(readUntil("Коэффициент потери данных ")) << out;
    EXPECT_TRUE(Contains(out, "%.\n")) << out;
    EXPECT_EQ(ovitctl.Wait(10000), 0);
    EXPECT_EQ(station.Sim.Stats("48")["cmd25"], before);
    EXPECT_TRUE(Contains(out, "Проверка канала 0:1: зарядное 0,50 МПа, после торможения 0,44 МПа")) << out;
    EXPECT_TRUE(Contains(out, "Отпуск\n  уставка 0,50 МПа, ожидание 10,0 с\nПроизвести замер давления (датчик стенда: "))
        << out;
}

TEST(OvitctlSelfcheck, RefusesWhatItCannotDo) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    tooltest::ForEachUsageError(work.Path(), home, {
        {"selfcheck 0", "ожидается К:КАН: 0"},
        {"selfcheck 0:1 --charge abc", "давление в МПа от 0 до 1: abc"},
        {"selfcheck 0:1 --step 5", "давление в МПа от 0 до 1: 5"},
        {"selfcheck 0:1 --actions dance", "неизвестное действие: dance"},
        {"selfcheck 0:1 --link-seconds 0", "недопустимое время теста связи: 0"},
        {"selfcheck 8:1", "нет канала 8:1"},
    });
}

}  // namespace
#endif
