// The polling thread's life: link timing, the port-opening pass, the polling
// cycle, the shutdown pass and the port closing. The channel visit itself is
// in ComTreadVisit.cpp.
#include "stand/ComTread.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "app/Log.h"
#include "hdlc.h"
#include "platform/Clock.h"
#include "platform/MainThread.h"
#include "stand/ControllerCommands.h"
#include "stand/Vokt.h"

namespace stand {

namespace {

constexpr auto PassPause = std::chrono::milliseconds(100);
// Short timing for the shutdown pass: nobody should wait on a dead device now.
constexpr int ShutdownTimeout = 20;
constexpr int ShutdownPause = 10;
constexpr uint64_t ShutdownSpacingMs = 20;
constexpr double ShutdownRate = 0.9;
constexpr uint64_t ReopenSpacingMs = 1000;
const char* const WorkerName = "Опрос контроллеров";

void WriteSystemLog(const std::string& text) {
    try {
        app::WriteLog(app::logSystem, text);
    } catch (...) {
        // A log that cannot be written must not stop the polling.
    }
}

}  // namespace

// Maps 0 to 9 onto a 16-bit code, cutting the fraction: 0.9 gives 6553.5, sent as 6553. Zero,
// negative values and NaN become 1, and values of 9 or more stay at 65535.
uint16_t ValueCode(double x) {
    if (!(x > 0.0)) return 1;  // also NaN
    const double code = x * 65535.0 / 9.0;
    if (code >= 65535.0) return 65535;
    return uint16_t(std::max(1.0, code));
}

TComTread::TComTread(TVOKT& stand, double pressAfterCloseTrain)
    : stand_(stand), pressAfterCloseTrain_(pressAfterCloseTrain), worker_(WorkerName) {
    worker_.OnReport = WriteSystemLog;
}

// The body uses every member: it must have ended before they go.
TComTread::~TComTread() { Stop(); }

void TComTread::Start() { worker_.Start([this] { Execute(); }); }

void TComTread::Terminate() { worker_.Terminate(); }

void TComTread::Stop() { worker_.Stop(StopDeadline); }

// Callers pass lambdas that capture locals by reference, so fn must have finished when this
// returns. An exception is logged and swallowed; the caller goes on without knowing that fn
// failed.
void TComTread::Sync(const std::function<void()>& fn) {
    try {
        platform::MainThread().Synchronize(fn);
    } catch (const std::exception& e) {
        WriteSystemLog(std::string(WorkerName) + ": " + e.what());
    }
}

// Copies the main thread's settings in one go, so the polling code works from view_ and sees the
// same values for a whole pass.
void TComTread::TakeView() {
    Sync([this] {
        view_.Emul = stand_.VoktEmul;
        view_.ReadStatus = stand_.ReadStatus != 0;
        view_.TimOutRepeat = stand_.TimOutRepeat;
        view_.CountRepeat = stand_.CountRepeat;
        view_.TestStart = stand_.LinkTest.Start;
        view_.TestDuration = stand_.LinkTest.Duration;
        view_.TestController = stand_.LinkTest.Controller;
        view_.TestChannel = stand_.LinkTest.Channel;
    });
}

// Needs a filled view_. Also called after a link test, which sets its own timing.
void TComTread::ApplyLinkTiming() const {
    hdlcSetup(view_.TimOutRepeat, view_.CountRepeat, view_.TimOutRepeat, 0);
}

void TComTread::Execute() {
    TakeView();
    EmuSecond.clear();
    // The -1 differs from any elapsed second counted from zero, so the first emulated visit
    // already steps the pressure.
    for (const auto& c : stand_.Controllers) EmuSecond.emplace_back(c->Channels.size(), -1);
    ApplyLinkTiming();
    const bool anyOpen = OpenPorts();
    lastReopen_ = platform::GetTick64();
    ready_ = true;
    // With no port open at the start the body ends here, before the polling loop and its reopening
    // attempts.
    if (!anyOpen) return;
    while (worker_.Pause(PassPause)) {
        TakeView();
        ReopenPorts();
        PollPass();
        ++passes_;
    }
    // The closing set-points need open ports, so this comes before ClosePorts.
    ShutdownPass();
    ClosePorts();
}

std::vector<int> TComTread::DistinctPorts() const {
    std::vector<int> ports;
    for (const auto& c : stand_.Controllers) {
        if (std::find(ports.begin(), ports.end(), c->ComPort) == ports.end()) ports.push_back(c->ComPort);
    }
    return ports;
}

bool TComTread::OpenPorts() {
    // Controllers sharing a port are marked together, so each port is tried once.
    std::vector<int> tried;
    for (const auto& c : stand_.Controllers) {
        const int port = c->ComPort;
        if (c->PortOpen || std::find(tried.begin(), tried.end(), port) != tried.end()) continue;
        tried.push_back(port);
        // An emulated stand counts as open without a call to the port library.
        const bool open = view_.Emul || hdlcInitComPort(port, c->ComSpeed) != 0;
        Sync([&] { stand_.SetPortOpen(port, open); });
    }
    return std::any_of(stand_.Controllers.begin(), stand_.Controllers.end(),
                       [](const auto& c) { return c->PortOpen != 0; });
}

// Restarting the reopen clock gives the port a full second before the next attempt.
void TComTread::LosePort(int port) {
    hdlcCloseComPort(port);
    Sync([&] { stand_.SetPortOpen(port, false); });
    lastReopen_ = platform::GetTick64();
}

void TComTread::ReopenPorts() {
    if (view_.Emul) return;
    const uint64_t now = platform::GetTick64();
    if (now - lastReopen_ < ReopenSpacingMs) return;
    // Set before the attempts, so a port that keeps failing is also tried at most once a second.
    lastReopen_ = now;
    for (const int port : DistinctPorts()) {
        const auto first = std::find_if(stand_.Controllers.begin(), stand_.Controllers.end(),
                                        [port](const auto& c) { return c->ComPort == port; });
        // The first controller speaks for all on its port, since they are marked open or closed
        // together.
        if ((*first)->PortOpen || hdlcInitComPort(port, (*first)->ComSpeed) == 0) continue;
        Sync([&] { stand_.SetPortOpen(port, true); });
    }
}

void TComTread::PollPass() {
    for (int c = 0; c < int(stand_.Controllers.size()); ++c) {
        const int channels = stand_.Controllers[size_t(c)]->ChannelCount();
        for (int ch = 0; ch < channels; ++ch) {
            // Checked before each visit, so a stop request waits for one channel at most, not for
            // a whole pass.
            if (worker_.Terminated()) return;
            VisitChannel(c, ch);
        }
    }
}

// Leaves enabled channels on open ports with the closing pressure as target and fixed rates.
// Results are ignored: a device that does not answer is passed over.
void TComTread::ShutdownPass() {
    // An emulated stand never opened a port; opening one now would leave it open.
    if (view_.Emul) return;
    hdlcSetup(ShutdownTimeout, 1, ShutdownPause, 0);
    // Same order as in WriteSetpoints: target, rise rate, fall rate.
    const uint16_t codes[] = {ValueCode(pressAfterCloseTrain_), ValueCode(ShutdownRate), ValueCode(ShutdownRate)};
    uint8_t data[6];
    for (int i = 0; i < 3; ++i) {
        // High byte first, as ReplyWord reads it: 6553 goes out as 0x19, 0x99.
        data[2 * i] = uint8_t(codes[i] >> 8);
        data[2 * i + 1] = uint8_t(codes[i] & 0xFF);
    }
    for (const auto& c : stand_.Controllers) {
        for (const auto& ch : c->Channels) {
            if (!c->PortOpen || !ch->Enabled) continue;
            // Controllers sharing a port may differ in speed, so it is applied again before the
            // write.
            if (hdlcInitComPort(c->ComPort, c->ComSpeed) == 0) continue;
            Exchange(c->ComPort, ch->Address(), cmdWriteSetpoints, data, sizeof(data));
            platform::SleepMs(ShutdownSpacingMs);
        }
    }
}

void TComTread::ClosePorts() {
    for (const int port : DistinctPorts()) {
        // PortReady is also true for an emulated stand, hence the second test. It has to be asked
        // before the port is marked closed.
        if (stand_.PortReady(port) && !view_.Emul) hdlcCloseComPort(port);
        Sync([&] { stand_.SetPortOpen(port, false); });
    }
}

// Leaves the payload in reply_ until the next exchange. Anything but a data reply empties it, so
// old bytes cannot pass for a new answer.
int TComTread::Exchange(int port, int address, int command, const uint8_t* data, int length) {
    uint8_t* reply = nullptr;
    int32_t replyLength = 0;
    const int result = _hdlcSendDataDll(port, address & 0xFF, command & 0xFF, data, length, &reply, &replyLength);
    // The library's buffer is overwritten by the next call: copy it now.
    if (result == HDLC_DATA && reply && replyLength > 0)
        reply_.assign(reply, reply + replyLength);
    else
        reply_.clear();
    return result;
}

// The index counts bytes, not words. Bytes 0x03, 0x39 give 825; a word that does not fit in the
// reply gives -10, the mark for no reading.
int TComTread::ReplyWord(size_t index) const {
    if (index + 1 >= reply_.size()) return -10;
    return (int(reply_[index]) << 8) | int(reply_[index + 1]);
}

}  // namespace stand
