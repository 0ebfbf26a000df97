// bench_poll: the time one polling pass costs beyond its 100 ms pause, with
// the real thread, the link library and standsim on pseudo-terminals; ten
// five-channel controllers, each on a port of its own, and a growing number
// of active channels. Pseudo-terminals ignore the baud rate, so the figures
// are the host's cost; the wire time a real 19200-baud line would add is
// printed beside them.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/MainThread.h"
#include "sim/testing/StandSim.h"
#include "stand/ComTread.h"
#include "stand/Vokt.h"

namespace {

constexpr int Controllers = 10;
constexpr int ChannelsPerController = 5;
constexpr double PauseMs = 100.0;
constexpr auto Window = std::chrono::milliseconds(3000);
// A measurement exchange: request 0xFF 0x7E addr cmd fcs fcs 0x7E, reply
// 0x7E addr cmd 8 data fcs fcs 0x7E, ten bits a byte at 19200 baud.
constexpr double WireMsPerRead = (7 + 13) * 10 * 1000.0 / 19200.0;

std::string StationConfig() {
    std::string text = "[VOKT]\nTimOutRepeat=50\nCountRepeat=3\n";
    for (int c = 0; c < Controllers; ++c) {
        const std::string s = "Controler" + std::to_string(c);
        text += "[" + s + "]\nComPort=" + std::to_string(c + 1) + "\nComSpeed=19200\nAdress=48\n5Channel=1\n";
        for (int ch = 0; ch < ChannelsPerController; ++ch)
            text += "[" + s + "_Channel" + std::to_string(ch) + "]\nAdr=" + std::to_string(ch + 1) + "\n";
    }
    return text;
}

void Activate(stand::TVOKT& stand, int count) {
    int n = 0;
    // Spread over the controllers the way a station fills its tracks.
    for (int ch = 0; ch < ChannelsPerController; ++ch)
        for (int c = 0; c < Controllers; ++c) stand.GetChannel(c, ch)->Active = n++ < count ? 1 : 0;
}

struct TFigures {
    double passMs = 0;
    uint64_t passes = 0;
};

// The time between two pass ends, averaged over the window. Both ends are
// taken when the main thread sees the pass counter move, so the delay of
// seeing it cancels out.
TFigures Measure(stand::TComTread& thread) {
    auto& dispatcher = platform::MainThread();
    const auto nextPassEnd = [&] {
        const uint64_t seen = thread.Passes();
        dispatcher.WaitDraining([&] { return thread.Passes() != seen; }, std::chrono::seconds(10));
        return std::make_pair(thread.Passes(), std::chrono::steady_clock::now());
    };
    nextPassEnd();  // the pass that saw the old channel set
    const auto [firstPass, start] = nextPassEnd();
    while (std::chrono::steady_clock::now() - start < Window) dispatcher.DrainFor(std::chrono::milliseconds(10));
    const auto [lastPass, end] = nextPassEnd();
    const uint64_t passes = lastPass - firstPass;
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    return {passes ? ms / double(passes) : 0.0, passes};
}

}  // namespace

int main() {
    platform::MainThread().SetMainThreadHere();
    sim::testing::TTempDir dir;
    sim::testing::WriteStationConfig(dir.Path(), StationConfig());
    sim::testing::TStandSim standsim(dir.Path());
    ::setenv("OVIT_COM_DIR", standsim.PortsDir().c_str(), 1);

    stand::TVOKT stand;
    if (!stand.Load(dir.Path() + "/config.ini")) {
        std::fprintf(stderr, "bench_poll: the station did not load\n");
        return 1;
    }
    stand::TComTread thread(stand, 5.0);
    thread.Start();
    platform::MainThread().WaitDraining([&] { return thread.Ready(); }, std::chrono::seconds(7));

    std::printf("bench_poll: %d controllers x %d channels, standsim over pseudo-terminals, %lld ms per row\n",
                Controllers, ChannelsPerController, static_cast<long long>(Window.count()));
    std::printf("%8s %8s %12s %14s %16s %18s\n", "active", "passes", "pass, ms", "beyond 100 ms", "per channel, ms",
                "19200 baud wire, ms");
    double perChannelAt50 = 0;
    for (const int active : {0, 1, 5, 10, 25, 50}) {
        Activate(stand, active);
        const TFigures f = Measure(thread);
        const double beyond = f.passMs - PauseMs;
        const double perChannel = active ? beyond / active : 0.0;
        if (active == 50) perChannelAt50 = perChannel;
        std::printf("%8d %8llu %12.2f %14.2f %16.3f %18.1f\n", active, static_cast<unsigned long long>(f.passes),
                    f.passMs, beyond, perChannel, active * WireMsPerRead);
    }
    stand.SetReadStatus(true);
    const TFigures f = Measure(thread);
    std::printf("%8s %8llu %12.2f %14.2f %16.3f %18.1f\n", "50+A9", static_cast<unsigned long long>(f.passes),
                f.passMs, f.passMs - PauseMs, (f.passMs - PauseMs) / 50, 50 * 2 * WireMsPerRead);
    std::printf("per active channel at 50: %.3f ms on the host; a 19200-baud line needs %.1f ms (ratio %.1f)\n",
                perChannelAt50, WireMsPerRead, perChannelAt50 > 0 ? WireMsPerRead / perChannelAt50 : 0.0);
    thread.Stop();
    return 0;
}
