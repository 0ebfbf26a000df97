// ovitctl service against standsim: the terminal's controller commands, with
// controllers that take them and controllers that do not.
#if __has_include("sim/testing/StandSim.h")
#include "sim/testing/StandSim.h"
#include "SimStation.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::testing::TTempDir;
using tooltest::Contains;
using tooltest::CopyDemoStation;
using tooltest::RunResult;

TEST(OvitctlService, ControllerCommandsAndTheirFailures) {
    tooltest::TSimStation station;
    struct Case {
        const char* control;  // the simulator's fault first, when any
        const char* args;
        int code;
        const char* out;
    };
    const Case cases[] = {
        {nullptr, "vex 0,5", 0, "Изменён порог ИТВ0,500 :HDLC_OK"},
        {nullptr, "flowmeters", 0, "Канал №1:OK\nКанал №2:OK\nКанал №3:OK\nКанал №4:OK\nКанал №5:OK\n"},
        {nullptr, "bind 2", 0, "Привязан"},
        {nullptr, "vex abc", 2, "Нет Данных"},
        {"set 48 threshold 0", "vex 0,5", 1, "Не удалось :HDLC_TIMEOUT"},
        {"set 48 flowfail 3", "bind 2", 1, "3- не удалось"},
        {nullptr, "flowmeters", 0, "Канал №3:----"},  // flowmeter 3 never bound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        if (c.control) {
            ASSERT_EQ(station.Sim.Control(c.control), "ok");
        }
        const RunResult r = station.Run(std::string("service 0 ") + c.args);
        EXPECT_EQ(r.code, c.code) << r.out << r.err;
        EXPECT_TRUE(Contains(r.out, c.out)) << r.out << r.err;
    }
    // The threshold went out as the regulator's code of 0.5 atm.
    EXPECT_EQ(station.Sim.Stats("48")["output"], "0.4999");  // the code truncates
}

TEST(OvitctlService, RefusesWhatItCannotDo) {
    TTempDir work;
    const std::string home = CopyDemoStation(work.Path() + "/station");
    tooltest::ForEachUsageError(work.Path(), home, {
        {"service", "К"},
        {"service x flowmeters", "недопустимый номер контроллера: x"},
        {"service 0 melt", "неизвестная команда: melt"},
        {"service 0 bind 6", "номер канала для расходомеров 1 … 5: 6"},
        {"service 9 flowmeters", "нет контроллера 9"},
    });
}

}  // namespace
#endif
