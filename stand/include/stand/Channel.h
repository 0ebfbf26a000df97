#pragma once
// One measuring channel: a brake-pipe connection with its flow and pressure
// devices, the regulator it drives, the set-point correction, the portable
// blocks of the train on it and the record of its link.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

#include "app/Settings.h"
#include "curves/PidCorrection.h"
#include "stand/Itv.h"
#include "stand/MobileSensors.h"
#include "stand/RashTest.h"
#include "stand/ReadDevice.h"

namespace platform { class TIniFile; }

namespace stand {

// What SetTarget is asked to do.
struct TTargetRequest {
    bool Fast = false;          // a fast drop may undershoot by MoveDownError
    bool Keep = false;          // leave correction switched as it is
    double Target = 0;          // atmospheres
    double RiseRate = 0.3;
    double FallRate = 0.3;
    bool NoCorrection = false;  // with Keep off: curve and PID off
};

class TChannel {
public:
    TChannel();
    TChannel(const TChannel&) = delete;
    TChannel& operator=(const TChannel&) = delete;

    // Keys of the channel's own section; false when it does not exist.
    bool Load(const platform::TIniFile& ini, std::string_view section);

    // Base address of the controller plus Adr, modulo 256.
    uint8_t Address() const;
    int LinkQuality() const;  // good results among the last ten, 0 ... 10
    void ClearLinkError();
    void RecordLinkResult(int code);
    void SetTarget(const TTargetRequest& request);
    // After each measurement: finishes a fast drop and lets the PID shift the
    // set-point; marks the set-points for sending when they changed.
    void CorrectSetPoint();
    bool HasHead() const { return Blocks.Head.Address != NoBlockAddress; }
    bool Polled() const { return Active && Enabled && Visible; }

    std::atomic<uint8_t> Active{0};
    TMobileSensors Blocks;
    uint8_t UseBlocks = 0;
    uint8_t Adr = 1;
    TReadDevice FlowDevice{ckFlow};
    TReadDevice PressDevice{ckPressure};
    TItv Regulator;
    uint64_t LastNotify = 0;
    uint64_t NotifyCost = 0;
    int Way = -1;
    std::function<void(double)> OnNmValue;   // the controller's feed-line device
    std::atomic<uint8_t> Enabled{1};
    std::atomic<uint8_t> Visible{1};
    app::TChannelWays ChannelWays;
    curves::TPidCorrection Pid;
    std::array<int, 10> LinkHistory{};       // oldest first
    int LastLinkError = 0;
    int LinkErrors = 0;
    std::function<uint8_t()> GetBaseAddress; // the controller's Adress
    double MoveDownError = 0.3;
    TRashTest RashTest;
};

}  // namespace stand
