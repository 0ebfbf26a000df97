#pragma once
// What every ovitctl test against the stand starts from: a copy of the demo
// station in a temporary folder, its simulated stand running, and ovitctl
// run on that station against the simulator's ports.
#include <string>

#include "RunOvitctl.h"
#include "sim/testing/StandSim.h"

namespace tooltest {

struct TSimStation {
    // In this order: the folder, the station in it, the stand on it.
    sim::testing::TTempDir Work;
    std::string Home = CopyDemoStation(Work.Path() + "/station");
    sim::testing::TStandSim Sim{Home};

    // "ovitctl --home <station> <args>" to its end.
    RunResult Run(const std::string& args) const {
        return RunOvitctl(Work.Path(), "--home " + Home + " " + args, Sim.PortsDir());
    }
};

}  // namespace tooltest
