// One reading-device update (conversion through a two-range correction curve,
// median of 5, ten-tap FIR, stability detector), one set-point correction
// step and one whole channel update of the stand, in nanoseconds. The clock is simulated so the stability detector and
// the correction interval behave as in a real run: a sample every 100 ms.
#include <benchmark/benchmark.h>

#include "curves/PidCorrection.h"
#include "platform/Clock.h"
#include "stand/ReadDevice.h"
#include "stand/Vokt.h"

namespace {

void SetUpPressureDevice(stand::TReadDevice& d, int window) {
    d.Correlator.Curves.Add({0.0, {0.02, 1.01}});
    d.Correlator.Curves.Add({3.0, {0.05, 0.995}});
    d.SetWindow(window);
    d.Fir.SetUse(true);  // the default ten-tap average
}

void BM_ReadDeviceUpdate(benchmark::State& state) {
    platform::ManualClock clock;
    platform::ScopedClock guard(clock);
    stand::TReadDevice d(stand::ckPressure);
    SetUpPressureDevice(d, int(state.range(0)));
    int raw = 2300;
    for (auto _ : state) {
        clock.Advance(100);
        raw = raw >= 2400 ? 2300 : raw + 7;
        d.AddSample(-1, raw);
        benchmark::DoNotOptimize(d.Filtered());
    }
}
BENCHMARK(BM_ReadDeviceUpdate)->Arg(1)->Arg(5)->Arg(15);

void BM_ReadDeviceStable(benchmark::State& state) {
    platform::ManualClock clock;
    platform::ScopedClock guard(clock);
    stand::TReadDevice d(stand::ckPressure);
    SetUpPressureDevice(d, 5);
    d.Stability.AngleStabylity = 1.0;
    for (auto _ : state) {
        clock.Advance(100);
        d.AddSample(-1, 2358);
        benchmark::DoNotOptimize(d.Stability.IsStable());
    }
}
BENCHMARK(BM_ReadDeviceStable);

// Every step corrects (the interval has passed): the costly path.
void BM_PidStepCorrecting(benchmark::State& state) {
    platform::ManualClock clock(100000);
    platform::ScopedClock guard(clock);
    curves::TPidCorrection pid;
    pid.Base = 5.0;
    double x = 4.9;
    for (auto _ : state) {
        clock.Advance(2000);
        x = x > 5.1 ? 4.9 : x + 0.01;
        benchmark::DoNotOptimize(pid.Step(x, 0));
    }
}
BENCHMARK(BM_PidStepCorrecting);

// Between corrections: the step the channel pays on most updates.
void BM_PidStepWaiting(benchmark::State& state) {
    platform::ManualClock clock(100000);
    platform::ScopedClock guard(clock);
    curves::TPidCorrection pid;
    pid.Base = 5.0;
    pid.Step(4.9, 0);
    for (auto _ : state) benchmark::DoNotOptimize(pid.Step(4.9, 0));
}
BENCHMARK(BM_PidStepWaiting);

// One channel measurement as the polling thread delivers it: three devices,
// the set-point correction and one subscriber (called once per 900 ms, so
// about once in nine updates at the real poll rate).
void BM_UpdateChannel(benchmark::State& state) {
    platform::ManualClock clock(100000);
    platform::ScopedClock guard(clock);
    stand::TVOKT vokt;
    auto controller = std::make_unique<stand::TController>();
    controller->Channels.push_back(std::make_unique<stand::TChannel>());
    stand::TChannel& channel = *controller->Channels.back();
    channel.OnNmValue = [c = controller.get()](double raw) { c->SetNmValue(raw); };
    SetUpPressureDevice(channel.PressDevice, 5);
    vokt.Controllers.push_back(std::move(controller));
    int told = 0;
    const auto count = [](void* owner, int, int) { return ++*static_cast<int*>(owner) > 0; };
    vokt.AddChannelSubscriber(count, &told);
    channel.SetTarget({false, false, 5.0, 0.3, 0.3, false});
    int raw = 2300;
    for (auto _ : state) {
        clock.Advance(100);
        raw = raw >= 2400 ? 2300 : raw + 7;
        vokt.UpdateChannel(0, 0, 1500, 2900, raw);
    }
    state.counters["subscriber_calls"] = told;
}
BENCHMARK(BM_UpdateChannel);

}  // namespace

BENCHMARK_MAIN();
