// bench_radio: what one pass of the radio thread costs against its 900 ms
// cycle, with the real thread, loopback TCP and standsim's radio server; ten
// five-channel controllers, one track per channel, and a growing number of
// bound block pairs (two requests a pair and pass). Loopback has none of the
// radio network's own delays, so the figures are the host's share of a pass.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/MainThread.h"
#include "radio/UdpThread.h"
#include "sim/testing/StandSim.h"
#include "stand/Vokt.h"

namespace {

constexpr int Controllers = 10;
constexpr int ChannelsPerController = 5;
constexpr int PassesMeasured = 5;

std::string StationConfig(int port) {
    std::string text;
    for (int c = 0; c < Controllers; ++c) {
        const std::string s = "Controler" + std::to_string(c);
        text += "[" + s + "]\nComPort=" + std::to_string(c + 1) + "\nAdress=48\n5Channel=1\n";
        for (int ch = 0; ch < ChannelsPerController; ++ch)
            text += "[" + s + "_Channel" + std::to_string(ch) + "]\nAdr=" + std::to_string(ch + 1) +
                    "\nWay=" + std::to_string(c * ChannelsPerController + ch + 1) + "\n";
    }
    return text + "[NetConnect]\nIpAddresManager=127.0.0.1\nSaveLog=0\nIPVoktPort=" + std::to_string(port) + "\n";
}

// Pairs k = 0 ... count-1 on channel k: head 2k+1, tail 2k+2, track k+1.
void Bind(stand::TVOKT& stand, int count) {
    for (int k = 0; k < count; ++k) {
        stand::TChannel* ch = stand.GetChannel(k / ChannelsPerController, k % ChannelsPerController);
        ch->UseBlocks = 1;
        ch->Blocks.Head.Address = uint8_t(2 * k + 1);
        ch->Blocks.Tail.Address = uint8_t(2 * k + 2);
        ch->Way = k + 1;
        ch->Blocks.AssignBlocks();
    }
}

bool AllBound(const stand::TVOKT& stand, int count) {
    for (int k = 0; k < count; ++k)
        if (stand.GetChannel(k / ChannelsPerController, k % ChannelsPerController)->Blocks.BlockState != stand::bsBound)
            return false;
    return true;
}

}  // namespace

int main() {
    platform::MainThread().SetMainThreadHere();
    sim::testing::TTempDir dir;
    sim::testing::WriteStationConfig(dir.Path(), StationConfig(0));
    sim::testing::TStandSim standsim(dir.Path());
    const std::string port = standsim.Control("radio port");
    if (port.rfind("ok port=", 0) != 0) {
        std::fprintf(stderr, "bench_radio: no radio server: %s\n", port.c_str());
        return 1;
    }
    std::printf("bench_radio: pass cost of the radio thread, loopback, cycle 900 ms\n");
    std::printf("%6s %8s %10s %12s %10s\n", "pairs", "requests", "pass, ms", "per req, ms", "of cycle");
    for (int pairs : {1, 5, 10, 25, 50}) {
        stand::TVOKT stand;
        if (!stand.Load(dir.Path() + "/config.ini")) return 1;
        stand.Net.Port = std::stoi(port.substr(8));
        stand.Net.SaveLog = false;
        radio::TUdpThreadOptions options;
        options.EnableRadio = true;
        radio::TUdpThread thread(stand, options);
        Bind(stand, pairs);
        thread.Start();
        platform::MainThread().WaitDraining([&] { return AllBound(stand, pairs); }, std::chrono::seconds(30));
        // Passes now poll only: measure a few of them.
        std::vector<uint64_t> costs;
        uint64_t seen = thread.Passes() + 1;
        while (costs.size() < size_t(PassesMeasured)) {
            platform::MainThread().WaitDraining([&] { return thread.Passes() > seen; }, std::chrono::seconds(5));
            seen = thread.Passes();
            costs.push_back(thread.LastPassMs());
        }
        thread.Stop();
        std::sort(costs.begin(), costs.end());
        const double median = double(costs[costs.size() / 2]);
        const int requests = 2 * pairs;
        std::printf("%6d %8d %10.1f %12.3f %9.1f%%\n", pairs, requests, median, median / requests,
                    100.0 * median / double(radio::TUdpThread::CycleMs));
    }
    return 0;
}
