#pragma once
// The controllers of a stand in software: one device per address on each
// port, answering the controller command set from the brake-pipe model, with
// the faults tests ask for. It knows nothing of ports or processes; the
// caller hands it requests with the time and sends what it returns.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/BrakePipe.h"
#include "sim/Faults.h"
#include "sim/Frame.h"
#include "sim/StationConfig.h"
#include "sim/Train.h"

namespace sim {

constexpr uint8_t kCmdSetpoints = 0x20;
constexpr uint8_t kCmdOutput = 0x21;
constexpr uint8_t kCmdMeasure = 0x25;
constexpr uint8_t kCmdStatus = 0xA9;
constexpr uint8_t kCmdBind = 0xAA;
constexpr uint8_t kBroadcast = 0xFF;

// What to do on the line after a request.
struct TReply {
    std::vector<uint8_t> bytes;  // empty: nothing to send
    uint64_t delayMs = 0;        // send this much later
    bool disconnect = false;     // take the port away instead
    uint64_t reopenAfterMs = 0;  // ... and bring it back after this
};

struct TSimController {
    TSimControllerConfig config;
    TFeedLine feed;
    // Flowmeter n (1 ... 5) is bound to channel bindings[n - 1] (1 ... 5, 0 none).
    std::array<uint8_t, 5> bindings{};
    uint8_t status = 0;
    // Flowmeter n fails its check: its binding is refused and it never shows
    // as bound.
    std::array<bool, 5> failedFlowmeters{};
    // Whether the controller takes the threshold (output) command at all.
    bool answersThreshold = true;
};

struct TSimDevice {
    int port = 0;
    uint8_t address = 0;
    int controller = 0;  // index into Controllers()
    int channel = -1;    // channel index within the controller; -1: the controller's own address
    TBrakePipe pipe;  // the regulator and the stand's outlet
    std::optional<TTrain> train;  // the train on this channel, when a scenario put one there
    TFault fault;
    std::map<int, int> commands;  // requests received, by command code
    int replies = 0;
    // Last set-points and output as received (codes and decoded values).
    std::array<uint16_t, 3> setpointCodes{};
    bool hasSetpoints = false;
    double output = 0.0;
    bool hasOutput = false;
    // A drifted pressure sensor: the controller reports true × gain + offset.
    double sensorGain = 1.0;
    double sensorOffset = 0.0;

    bool HasChannel() const { return channel >= 0; }
    // What the channel's meters read: the train's flow when there is one.
    double Pressure() const { return pipe.Pressure(); }
    // What the channel's pressure sensor reports (never below zero).
    double ReportedPressure() const;
    double Flow() const { return train ? train->Flow() : pipe.Flow(); }
};

// Frames a port received that were not good requests.
struct TPortStats {
    int frames = 0;
    int badFcs = 0;
    int tooShort = 0;
    int overflow = 0;
    int unknownAddress = 0;
};

class TSimStand {
public:
    explicit TSimStand(const TSimStationConfig& config, uint64_t nowMs = 0);

    std::vector<int> Ports() const { return ports_; }
    // Address clashes found while building the devices.
    const std::vector<std::string>& Warnings() const { return warnings_; }

    // Moves every model on to `nowMs` (earlier times are ignored).
    void Advance(uint64_t nowMs);
    uint64_t Now() const { return now_; }

    // A good request frame from `port`.
    TReply Handle(int port, const TRequest& request, uint64_t nowMs);
    // Any other receiver event on `port`, for the port's counters.
    void CountFrameEvent(int port, TFrameReceiver::TEvent event);

    TSimDevice* FindDevice(int port, uint8_t address);
    // Devices at `address` on `port`, or on every port when `port` is 0.
    std::vector<TSimDevice*> FindDevices(int port, uint8_t address);
    std::vector<TSimDevice*> AllDevices();
    TSimController& ControllerOf(const TSimDevice& device) { return controllers_[device.controller]; }
    const std::vector<TSimController>& Controllers() const { return controllers_; }
    TPortStats PortStats(int port) const;

private:
    void AddDevice(int port, uint8_t address, int controller, int channel);
    // The reply data, or false when the device does not answer this request.
    bool Apply(TSimDevice& device, const TRequest& request, std::vector<uint8_t>& data);
    TReply Shape(TSimDevice& device, const TRequest& request, const std::vector<uint8_t>& data);

    std::vector<TSimController> controllers_;
    std::vector<TSimDevice> devices_;
    std::map<int, TPortStats> portStats_;
    std::vector<int> ports_;
    std::vector<std::string> warnings_;
    uint64_t now_ = 0;
};

}  // namespace sim
