/*
 * Simulates a station's controllers and channels as seen from the serial line. The constructor
 * builds the controllers first and then the devices, which refer to them by index and are found by
 * port and address. Handle moves simulated time forward, lets Apply carry out the command and fill
 * the payload, and lets Shape turn that into reply bytes, bent by a fault if one is set. Channels
 * of one controller share its feed line, status byte and flowmeter bindings. Time moves in one
 * direction, and trains follow their pipe's pressure in small steps.
 */
#include "sim/SimStand.h"

#include <algorithm>

#include "sim/Conversions.h"

namespace sim {

namespace {

// COM ports a pseudo-terminal can stand for; the numbers above are the link
// library's IP route, which has no device behind it.
constexpr int kMaxComPort = 239;

// Steps in which a train follows its regulator: fine enough for brake-wave
// times. Of a long quiet spell only the last minute is walked that finely.
constexpr uint64_t kTrainStepMs = 50;
constexpr uint64_t kTrainFineMs = 60000;

// Line noise for the noise fault: no flag among it, an escape byte included,
// since a stray escape before the frame must not upset the host either.
constexpr std::array<uint8_t, 6> kNoise{0x00, 0x7D, 0xFF, 0x55, 0xA5, 0x13};

// High byte first: 0x1234 goes out as 0x12, 0x34. GetWord reads the same order.
void PutWord(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// Does not check the length, so callers must first make sure that at + 1 lies inside the data.
uint16_t GetWord(const std::vector<uint8_t>& data, size_t at) {
    return static_cast<uint16_t>((data[at] << 8) | data[at + 1]);
}

}  // namespace

// Two passes, because AddDevice looks up controllers_ by index when it words a clash. Trouble with
// a port or address becomes a warning, and the rest of the station still works.
TSimStand::TSimStand(const TSimStationConfig& config, uint64_t nowMs) : now_(nowMs) {
    for (const auto& c : config.controllers) {
        TSimController controller;
        controller.config = c;
        controller.feed = TFeedLine(static_cast<uint32_t>(c.index + 1));
        controller.feed.Step(nowMs);
        // Flowmeter 1 starts on channel 1, flowmeter 2 on channel 2 and so on, as far as both
        // lists reach.
        for (size_t i = 0; i < controller.bindings.size() && i < c.channels.size(); ++i) {
            controller.bindings[i] = static_cast<uint8_t>(i + 1);
        }
        // Status bit k - 1 reports channel k present, as the binding mask counts channels.
        for (size_t i = 0; i < c.channels.size() && i < 8; ++i) controller.status |= static_cast<uint8_t>(1u << i);
        controllers_.push_back(controller);
    }
    for (size_t ci = 0; ci < controllers_.size(); ++ci) {
        const auto& c = controllers_[ci].config;
        if (c.comPort < 1 || c.comPort > kMaxComPort) {
            warnings_.push_back("Controler" + std::to_string(c.index) + ": COM port " +
                                std::to_string(c.comPort) + " cannot be simulated");
            // The controller stays in controllers_, which keeps the indexes of the others right,
            // but it gets no devices and its port is not listed.
            continue;
        }
        if (std::find(ports_.begin(), ports_.end(), c.comPort) == ports_.end()) ports_.push_back(c.comPort);
        for (size_t m = 0; m < c.channels.size(); ++m) {
            AddDevice(c.comPort, c.channels[m].address, static_cast<int>(ci), static_cast<int>(m));
        }
        // The controller's own address answers status and binding commands.
        if (!FindDevice(c.comPort, c.adress)) AddDevice(c.comPort, c.adress, static_cast<int>(ci), -1);
    }
}

// Keeps port and address unique by refusing the later device, which is why FindDevice can stop at
// its first hit.
void TSimStand::AddDevice(int port, uint8_t address, int controller, int channel) {
    if (TSimDevice* other = FindDevice(port, address)) {
        warnings_.push_back("com" + std::to_string(port) + " address " + std::to_string(address) +
                            ": Controler" + std::to_string(controllers_[controller].config.index) +
                            " clashes with Controler" +
                            std::to_string(controllers_[other->controller].config.index) +
                            "; the first one answers");
        return;
    }
    TSimDevice device;
    device.port = port;
    device.address = address;
    device.controller = controller;
    device.channel = channel;
    devices_.push_back(device);
}

TSimDevice* TSimStand::FindDevice(int port, uint8_t address) {
    for (auto& d : devices_) {
        if (d.port == port && d.address == address) return &d;
    }
    return nullptr;
}

// Port 0 means any port, so the result can hold several devices, at most one per port.
std::vector<TSimDevice*> TSimStand::FindDevices(int port, uint8_t address) {
    std::vector<TSimDevice*> found;
    for (auto& d : devices_) {
        if ((port == 0 || d.port == port) && d.address == address) found.push_back(&d);
    }
    return found;
}

std::vector<TSimDevice*> TSimStand::AllDevices() {
    std::vector<TSimDevice*> all;
    for (auto& d : devices_) all.push_back(&d);
    return all;
}

// Uses find, not the index operator, so asking about a port without traffic gives fresh counters
// and adds no entry.
TPortStats TSimStand::PortStats(int port) const {
    auto it = portStats_.find(port);
    return it == portStats_.end() ? TPortStats{} : it->second;
}

// A time at or before the present one changes nothing. The feeds are stepped first, so the devices
// draw on the pressure at the new time. Feeds and trains take the absolute time, pipes the length
// of the step.
void TSimStand::Advance(uint64_t nowMs) {
    if (nowMs <= now_) return;
    uint64_t dt = nowMs - now_;
    now_ = nowMs;
    for (auto& c : controllers_) c.feed.Step(nowMs);
    for (auto& d : devices_) {
        if (!d.HasChannel()) continue;
        double feed = controllers_[d.controller].feed.Pressure();
        if (!d.train) {
            d.pipe.Step(dt, feed);
            continue;
        }
        // The train sees the regulator's ramp, not just where it ended.
        uint64_t t = nowMs - dt;
        // After 200 s of quiet the pipe takes 140 s in one step and the train follows to that
        // point; the last 60 s are then walked in 1200 steps of 50 ms.
        if (dt > kTrainFineMs) {
            d.pipe.Step(dt - kTrainFineMs, feed);
            t = nowMs - kTrainFineMs;
            d.train->Advance(t, d.pipe.Pressure());
        }
        while (t < nowMs) {
            // The last step is cut to fit, so 120 ms become 50, 50 and 20, and train and stand end
            // at the same time.
            uint64_t step = std::min<uint64_t>(kTrainStepMs, nowMs - t);
            t += step;
            d.pipe.Step(step, feed);
            d.train->Advance(t, d.pipe.Pressure());
        }
    }
}

void TSimStand::CountFrameEvent(int port, TFrameReceiver::TEvent event) {
    TPortStats& s = portStats_[port];
    switch (event) {
        case TFrameReceiver::TEvent::BadFcs: ++s.badFcs; break;
        case TFrameReceiver::TEvent::TooShort: ++s.tooShort; break;
        case TFrameReceiver::TEvent::Overflow: ++s.overflow; break;
        case TFrameReceiver::TEvent::Frame: ++s.frames; break;
        case TFrameReceiver::TEvent::None: break;
    }
}

// Time is advanced first, so the reply shows the state at nowMs. An empty reply means silence on
// the line. Requests are counted per device even when Apply refuses them, but a refused or
// broadcast request does not reach Shape and so uses up no fault.
TReply TSimStand::Handle(int port, const TRequest& request, uint64_t nowMs) {
    Advance(nowMs);
    std::vector<uint8_t> data;
    if (request.address == kBroadcast) {
        // Everyone on the line acts on a broadcast; nobody answers it.
        for (auto& d : devices_) {
            if (d.port != port) continue;
            ++d.commands[request.command];
            Apply(d, request, data);
        }
        return {};
    }
    TSimDevice* device = FindDevice(port, request.address);
    if (!device) {
        ++portStats_[port].unknownAddress;
        return {};
    }
    ++device->commands[request.command];
    if (!Apply(*device, request, data)) return {};
    return Shape(*device, request, data);
}

// The sensor error touches just the reported value; pipe and train go on with the true pressure.
// With gain 1 and offset -0.1, a pipe at 0.05 would read -0.05 and is reported as 0.
double TSimDevice::ReportedPressure() const {
    const double reported = pipe.Pressure() * sensorGain + sensorOffset;
    return reported < 0.0 ? 0.0 : reported;
}

// The result says whether the device answers at all. True with empty data is still an answer, as
// for setpoints, output and binding, while false leads to silence.
bool TSimStand::Apply(TSimDevice& device, const TRequest& request, std::vector<uint8_t>& data) {
    TSimController& controller = controllers_[device.controller];
    const std::vector<uint8_t>& in = request.data;
    data.clear();
    switch (request.command) {
        case kCmdMeasure:
            if (!device.HasChannel()) return false;
            PutWord(data, FlowToRaw(device.Flow()));
            PutWord(data, PressureToRaw(device.ReportedPressure()));
            PutWord(data, PressureToRaw(controller.feed.Pressure()));
            data.push_back(0);
            data.push_back(controller.status);
            return true;
        case kCmdSetpoints:
            // Three words take six bytes; the size test must come before GetWord reads them at 0,
            // 2 and 4.
            if (!device.HasChannel() || in.size() < 6) return false;
            for (size_t i = 0; i < 3; ++i) device.setpointCodes[i] = GetWord(in, 2 * i);
            device.hasSetpoints = true;
            device.pipe.SetSetpoints(DecodeValueCode(device.setpointCodes[0]),
                                     DecodeValueCode(device.setpointCodes[1]),
                                     DecodeValueCode(device.setpointCodes[2]));
            return true;
        case kCmdOutput:
            if (!device.HasChannel() || in.size() < 2 || !controller.answersThreshold) return false;
            device.output = DecodeValueCode(GetWord(in, 0));
            device.hasOutput = true;
            return true;
        case kCmdStatus: {
            uint8_t mask = 0;
            for (size_t n = 0; n < controller.bindings.size(); ++n) {
                const uint8_t ch = controller.bindings[n];
                // A channel shows up if at least one working flowmeter is bound to it. Bindings 1,
                // 2, 0, 4, 5 without failures give bits 0, 1, 3 and 4, that is 0x1B.
                if (ch >= 1 && ch <= 5 && !controller.failedFlowmeters[n]) mask |= static_cast<uint8_t>(1u << (ch - 1));
            }
            data = {mask, 0, controller.status};
            return true;
        }
        case kCmdBind:
            // Flowmeter n to channel k; channel 0 unbinds it.
            if (in.size() < 2 || in[0] < 1 || in[0] > 5 || in[1] > 5) return false;
            // The range test above has to come first, since in[0] - 1 is used as an index. A
            // failed flowmeter keeps its old binding and the command goes unanswered.
            if (controller.failedFlowmeters[in[0] - 1]) return false;
            controller.bindings[in[0] - 1] = in[1];
            return true;
        default:
            return false;
    }
}

TReply TSimStand::Shape(TSimDevice& device, const TRequest& request, const std::vector<uint8_t>& data) {
    // Copied before the countdown, because the last counted reply clears the device's fault and
    // must still show it. With remaining at 2, two replies are bent; with 0 nothing is counted and
    // the fault stays until it is changed.
    TFault fault = device.fault;
    if (device.fault.remaining > 0 && --device.fault.remaining == 0) device.fault = TFault{};

    uint8_t address = request.address;
    uint8_t command = request.command;
    std::vector<uint8_t> payload = data;
    TReply reply;
    switch (fault.kind) {
        case TFaultKind::Silence:
            return reply;
        case TFaultKind::Disconnect:
            reply.disconnect = true;
            reply.reopenAfterMs = static_cast<uint64_t>(fault.arg);
            return reply;
        case TFaultKind::Flood:
            // One flag and then arg filler bytes: an arg of 1000 gives 1001 bytes.
            reply.bytes.assign(static_cast<size_t>(fault.arg) + 1, 0x55);
            reply.bytes[0] = kFlag;
            ++device.replies;
            return reply;
        // Changed before ReplyContent builds the content, so the wrong address is part of the
        // frame from the start. Address 255 wraps to 0.
        case TFaultKind::WrongAddress: address = static_cast<uint8_t>(address + 1); break;
        case TFaultKind::WrongCommand: command = static_cast<uint8_t>(command + 1); break;
        case TFaultKind::Short:
            // Cuts but never pads: an arg of 3 leaves three of the eight bytes of a measurement,
            // an arg of 10 leaves them all.
            if (payload.size() > static_cast<size_t>(fault.arg)) payload.resize(static_cast<size_t>(fault.arg));
            break;
        case TFaultKind::Delay: reply.delayMs = static_cast<uint64_t>(fault.arg); break;
        default: break;
    }
    std::vector<uint8_t> content = ReplyContent(address, command, payload);
    // XOR with a value other than zero is sure to alter the last byte. It happens before
    // WrapFrame, so the framing is done on the altered content.
    if (fault.kind == TFaultKind::BadFcs) content.back() ^= 0x5A;
    if (fault.kind == TFaultKind::Noise) {
        // The pattern repeats as needed: an arg of 8 gives the six bytes and then the first two
        // again, all ahead of the frame.
        for (int i = 0; i < fault.arg; ++i) reply.bytes.push_back(kNoise[static_cast<size_t>(i) % kNoise.size()]);
    }
    if (fault.kind == TFaultKind::DoubleFlag) reply.bytes.push_back(kFlag);
    std::vector<uint8_t> frame = WrapFrame(content, fault.kind != TFaultKind::NoClose);
    reply.bytes.insert(reply.bytes.end(), frame.begin(), frame.end());
    ++device.replies;
    return reply;
}

}  // namespace sim
