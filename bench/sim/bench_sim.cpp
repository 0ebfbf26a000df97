// One simulated second of a train on its channel (the regulator and the
// train, stepped every 100 ms as a scenario test does), by train length, and
// with a brake wave running. The counter "x_realtime" is how many times
// faster than the stand's own time a scenario runs on one core.
#include <benchmark/benchmark.h>

#include "sim/BrakePipe.h"
#include "sim/Train.h"

namespace {

constexpr uint64_t kStepMs = 100;

void RunSecond(sim::TBrakePipe& pipe, sim::TTrain& train, uint64_t& now) {
    for (int i = 0; i < 10; ++i) {
        now += kStepMs;
        pipe.Step(kStepMs, 7.75);
        train.Advance(now, pipe.Pressure());
    }
}

void BM_TrainSecond(benchmark::State& state) {
    sim::TTrainConfig config;
    config.wagons = static_cast<int>(state.range(0));
    bool braking = state.range(1) != 0;
    sim::TBrakePipe pipe;
    sim::TTrain train(config, 0);
    pipe.SetPressure(5.0);
    pipe.SetSetpoints(5.0, 0.3, 0.3);
    train.Fill(5.0);
    uint64_t now = 0;
    int second = 0;
    for (auto _ : state) {
        // Braking: a service reduction and a release every 40 s, so the
        // waves and the wagons' discharges are part of the cost.
        if (braking && second % 40 == 0) pipe.SetSetpoints(4.4, 0.3, 0.3);
        if (braking && second % 40 == 20) pipe.SetSetpoints(5.0, 0.3, 0.3);
        RunSecond(pipe, train, now);
        while (train.HeadWave()) train.AckHeadWave();
        while (train.TailWave()) train.AckTailWave();
        ++second;
    }
    benchmark::DoNotOptimize(train.Flow());
    // Simulated seconds per wall second.
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TrainSecond)->ArgsProduct({{20, 60, 100, 400}, {0, 1}})->ArgNames({"wagons", "braking"});

BENCHMARK_MAIN();
