// One diagnostics update of a channel (ChannelUpdate: density estimate,
// verdict checks, wave reports, flow history and a step of an algorithm with
// four condition groups that never hold), in nanoseconds, without and with the
// train's head and tail blocks. The clock is simulated: one update a second,
// as the stand calls its subscribers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

namespace {

// A one-controller stand in a temporary folder.
class TBenchStand {
public:
    TBenchStand() {
        folder_ = (std::filesystem::temp_directory_path() /
                   ("bench-algo-" + std::to_string(std::random_device{}())))
                      .string();
        std::filesystem::create_directories(folder_);
        const std::string path = folder_ + "/config.ini";
        std::ofstream(path, std::ios::binary) << "[Controler0]\r\nComPort=1\r\n5Channel=1\r\n"
                                                 "[Controler0_Channel0]\r\nAdr=1\r\n";
        Stand.Load(path);
    }
    ~TBenchStand() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }

    stand::TVOKT Stand;

private:
    std::string folder_;
};

void BM_ChannelUpdate(benchmark::State& state) {
    const bool blocks = state.range(0) != 0;
    platform::ManualClock clock(1000000);
    platform::ScopedClock guard(clock);
    app::ResetModeTable();
    app::TVoktSettings settings;
    settings.CalcDensityOk = true;
    TBenchStand bench;
    stand::TChannel& ch = *bench.Stand.GetChannel(0, 0);
    algo::TDiagnosticInfo diag(&settings, &bench.Stand);
    diag.Bind(&bench.Stand);
    algo::TChannelDiagnostic& d = *diag.FindChannel(0, 0);
    d.Way.Wagons = 60;
    if (blocks) {
        ch.UseBlocks = 1;
        ch.Blocks.Head.Address = 1;
        ch.Blocks.Tail.Address = 2;
    }
    // A charged train, a little away from the target, with the integrity
    // sign set so the density estimate is looked at on every update.
    for (int i = 0; i < 15; ++i) {
        ch.PressDevice.AddSample(-1, stand::PressureToRaw(4.6));
        ch.FlowDevice.AddSample(-1, 1200);
        ch.Blocks.Head.AddBlockSample(-1, 0.46, -1);
        ch.Blocks.Tail.AddBlockSample(-1, 0.44, -1);
        clock.Advance(1000);
    }
    diag.SetMode(app::modFurLough, 0, 0, false, false);
    d.Integrity.Set();
    d.Algoritm.LoadFromText(
        "modFurLough;0;0;(PreessStab,CurrentPress)(FlowStandBy)(EndMiStab,CurrentPressEndMi)(HeadStandBy)\n",
        settings);
    d.Algoritm.Start();
    diag.RunSteps(0, 0);

    for (auto _ : state) {
        clock.Advance(1000);
        d.Algoritm.Steps[0].StartTick = clock.NowMs();  // the step never times out
        benchmark::DoNotOptimize(diag.ChannelUpdate(0, 0));
    }
    if (!d.Algoritm.IsRunning() || d.Mode != app::modFurLough)
        state.SkipWithError("the algorithm step ended: the figure would not be an update with a step");
}
BENCHMARK(BM_ChannelUpdate)->ArgName("blocks")->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
