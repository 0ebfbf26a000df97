// One visit of the polling thread to a channel: link test, queued command,
// feed line, status, output and set-point writes, the measurement read and
// the delivery to the stand; the emulated stand's readings.
#include <cmath>
#include <numbers>

#include "hdlc.h"
#include "platform/Clock.h"
#include "stand/ComTread.h"
#include "stand/ControllerCommands.h"
#include "stand/Vokt.h"

namespace stand {

namespace {

constexpr int LinkTestTimeout = 70;
constexpr int LinkTestPause = 10;
constexpr int EmuFlowRaw = 1500;

void PutCode(uint8_t* out, double x) {
    const uint16_t code = ValueCode(x);
    out[0] = uint8_t(code >> 8);
    out[1] = uint8_t(code & 0xFF);
}

}  // namespace

void TComTread::VisitChannel(int c, int ch) {
    TController& controller = *stand_.Controllers[size_t(c)];
    TChannel& channel = *controller.Channels[size_t(ch)];
    CurController = c;
    CurChannel = ch;

    if (LinkTestStep()) return;
    if (!controller.AnyActive() && controller.CommandPending) SendQueuedCommand(c, ch, controller);

    const bool moduleFirst = controller.ModuleMode() && ch == 0;
    if (!channel.Polled() && !moduleFirst) return;

    ResetValues(controller);
    StatusByte = 0;
    TestSent = 0;
    TestOk = 0;
    if (view_.Emul) {
        Emulate(c, ch);
        return;
    }
    if (!controller.PortOpen) {
        LastResult = HDLC_PORTNOOPEN;
        Deliver(c, ch);
        return;
    }
    // For an open port this only re-applies the speed.
    if (hdlcInitComPort(controller.ComPort, controller.ComSpeed) == 0) {
        LosePort(controller.ComPort);
        return;
    }

    if (moduleFirst) {
        ReadFeedLine(controller);
        if (!channel.Polled()) return;
    }
    if (view_.ReadStatus) ReadStatus(controller);
    if (channel.Regulator.SendOutput) WriteOutput(c, ch, controller, channel);
    if (channel.Regulator.SendSetpoints) WriteSetpoints(c, ch, controller, channel);
    if (controller.CommandPending) SendQueuedCommand(c, ch, controller);

    // The status byte read above belongs to this delivery; only the
    // measurement is read afresh.
    ResetValues(controller);
    ReadMeasurements(controller, channel);
    Deliver(c, ch);
}

void TComTread::ResetValues(const TController& controller) {
    FlowRaw = -10;
    PressRaw = -10;
    // In module mode the feed line comes from its own module, read once per pass.
    if (!controller.ModuleMode()) NmRaw = -10;
    LastResult = 0;
}

void TComTread::ReadFeedLine(const TController& controller) {
    const int result = Exchange(controller.ComPort, controller.NmAddress(), cmdReadMeasurements, nullptr, 0);
    NmRaw = result == HDLC_DATA && int(reply_.size()) >= ModuleMeasurementBytes ? ReplyWord(4) : -10;
}

void TComTread::ReadStatus(const TController& controller) {
    const int result = Exchange(controller.ComPort, controller.Adress, cmdReadStatus, nullptr, 0);
    StatusByte = result == HDLC_DATA && int(reply_.size()) > StatusByteIndex ? reply_[StatusByteIndex] : 0;
}

void TComTread::WriteOutput(int c, int ch, const TController& controller, TChannel& channel) {
    const double output = channel.Regulator.Output;
    uint8_t data[2];
    PutCode(data, output);
    const int result = Exchange(controller.ComPort, channel.Address(), cmdWriteOutput, data, sizeof(data));
    Sync([&] {
        // A value changed while it was on the line still has to be sent.
        if (result >= 0 && ValueCode(channel.Regulator.Output) == ValueCode(output)) channel.Regulator.SendOutput = 0;
        if (TChannel* target = stand_.GetChannel(c, ch)) target->RecordLinkResult(result);
    });
    LastResult = 0;
}

void TComTread::WriteSetpoints(int c, int ch, const TController& controller, TChannel& channel) {
    TItv& regulator = channel.Regulator;
    const double sent[3] = {regulator.Target, regulator.RiseRate, regulator.FallRate};
    uint8_t data[6];
    for (int i = 0; i < 3; ++i) PutCode(data + 2 * i, sent[i]);
    const int result = Exchange(controller.ComPort, channel.Address(), cmdWriteSetpoints, data, sizeof(data));
    Sync([&] {
        // A set-point changed while the old one was on the line still has to
        // be sent; a failed write is repeated on the next visit.
        const bool same = ValueCode(regulator.Target) == ValueCode(sent[0]) &&
                          ValueCode(regulator.RiseRate) == ValueCode(sent[1]) &&
                          ValueCode(regulator.FallRate) == ValueCode(sent[2]);
        if (result >= 0 && same) regulator.SendSetpoints = 0;
        if (TChannel* target = stand_.GetChannel(c, ch)) target->RecordLinkResult(result);
    });
}

void TComTread::ReadMeasurements(const TController& controller, const TChannel& channel) {
    const bool module = controller.ModuleMode();
    const int needed = module ? ModuleMeasurementBytes : MeasurementBytes;
    const int result = Exchange(controller.ComPort, channel.Address(), cmdReadMeasurements, nullptr, 0);
    // Only a data reply carries measurements; a flood without a closing flag
    // (a result of 2) or a short reply is an error like any other.
    LastResult = result >= 0 && (result != HDLC_DATA || int(reply_.size()) < needed) ? HDLC_ERR : result;
    if (LastResult < 0) return;
    FlowRaw = ReplyWord(0);
    PressRaw = ReplyWord(2);
    if (!module) NmRaw = ReplyWord(4);
}

void TComTread::SendQueuedCommand(int c, int ch, TController& controller) {
    const std::vector<uint8_t> command = controller.GetQueuedCommand();
    LastResult = HDLC_ERR;
    reply_.clear();
    if (command.size() >= 3)
        LastResult = Exchange(controller.ComPort, command[0], command[1], command.data() + 2, int(command.size() - 2));
    else if (command.size() == 2)
        LastResult = Exchange(controller.ComPort, command[0], command[1], nullptr, 0);
    const int result = LastResult;
    const std::vector<uint8_t> bytes = reply_;
    Sync([&] {
        // A command queued while this one was on the line waits for its turn.
        if (controller.GetQueuedCommand() == command) controller.CommandPending = 0;
        if (TChannel* target = stand_.GetChannel(c, ch)) target->RecordLinkResult(result);
        stand_.StoreReply(c, result, bytes);
    });
}

void TComTread::Deliver(int c, int ch) {
    const int result = LastResult, status = StatusByte;
    const double flow = FlowRaw, nm = NmRaw, press = PressRaw;
    const bool readStatus = view_.ReadStatus;
    Sync([&] {
        if (TChannel* target = stand_.GetChannel(c, ch)) target->RecordLinkResult(result);
        if (readStatus) stand_.UpdateStatus(c, status);
        stand_.UpdateChannel(c, ch, flow, nm, press);
    });
}

void TComTread::Emulate(int c, int ch) {
    const uint64_t now = platform::GetTick64();
    const double a = std::round(double(now) / 500.0);
    // A feed line swinging between 2700 and 3200 counts over three minutes.
    NmRaw = int(std::lround((std::sin(a * std::numbers::pi / 180.0) + 1.0) * 250.0)) + 2700;
    FlowRaw = EmuFlowRaw;
    LastResult = HDLC_DATA;
    int64_t& lastSecond = EmuSecond[size_t(c)][size_t(ch)];
    // The pressure device is the main thread's: read and step it there.
    Sync([&] {
        TChannel* channel = stand_.GetChannel(c, ch);
        if (!channel) return;
        const TItv& regulator = channel->Regulator;
        const double target = regulator.Target;
        // No reading yet (-10) starts the pipe empty.
        const double last = std::max(channel->PressDevice.LastValue, 0.0);
        double d = last;
        const int64_t second = int64_t(now - regulator.SetTime) / 1000;
        if (second != lastSecond) {
            if (last < target) d += (target - last) / 4.0;
            if (channel->PressDevice.Filtered() > target) d += (target - last) / 10.0;
            lastSecond = second;
        }
        PressRaw = PressureToRaw(d);
    });
    Deliver(c, ch);
}

bool TComTread::LinkTestStep() {
    const TController* controller = stand_.GetController(view_.TestController);
    const TChannel* channel = controller ? controller->GetChannel(view_.TestChannel) : nullptr;
    if (!channel || view_.TestStart <= 0) return false;

    const int64_t now = int64_t(platform::GetTick64());
    if (now - view_.TestStart <= view_.TestDuration) {
        if (hdlcInitComPort(controller->ComPort, controller->ComSpeed) == 0) {
            ++TestSent;
        } else {
            // The test asks the channel's own device, as the measurement read does.
            const int result = Exchange(controller->ComPort, channel->Address(), cmdReadMeasurements, nullptr, 0);
            ++TestSent;
            if (result == HDLC_DATA) ++TestOk;
        }
        hdlcSetup(LinkTestTimeout, 1, LinkTestPause, 0);
        return true;
    }

    // Finished: report once, then back to normal polling.
    const int sent = TestSent, ok = TestOk;
    const int64_t start = view_.TestStart;
    Sync([&] {
        // A test started again meanwhile is not the one being reported.
        if (stand_.LinkTest.Start != start) return;
        stand_.LinkTest.Report(sent, ok);
        stand_.LinkTest.ClearStart();
    });
    view_.TestStart = -1;
    TestSent = 0;
    TestOk = 0;
    ApplyLinkTiming();
    return false;
}

}  // namespace stand
