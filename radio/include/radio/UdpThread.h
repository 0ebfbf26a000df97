#pragma once
// The radio thread: polls the radio server for the head and tail blocks of
// every channel that uses them, in a 900 ms cycle (10 ms after a pass that
// had more to say), binds and releases train pairs, arms the tail valve,
// resets wave reports and carries the service terminal's transparent
// commands. Start-up order on the wire: OFFALLMI until the server agrees,
// WAYS until both block lists are known, then the polls.
//
// The thread reads the model only inside synchronised calls, and every
// change of the model runs there too; the owner (the main thread) keeps
// draining the dispatcher and stops the thread with Stop(), which drains
// while it waits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/WorkerThread.h"
#include "radio/Protocol.h"

namespace stand { class TVOKT; }

namespace radio {

class TTCPSockClient;

struct TUdpThreadOptions {
    bool EnableRadio = false;
    bool RadioEmul = false;  // make the replies up, no network
    bool VoktEmul = false;   // the stand itself is emulated
};

// What one block is asked this time, decided on the main thread.
struct TBlockPlan {
    bool Serve = false;
    int Command = rcGetLastData;
    TRadioRequest Request;
    // For the emulated server.
    double ChannelPress = app::NoValue;
    double BlockPress = app::NoValue;
};

class TUdpThread {
public:
    TUdpThread(stand::TVOKT& stand, const TUdpThreadOptions& options);
    // Stops the thread if it still runs (main thread only, like Stop).
    ~TUdpThread();
    TUdpThread(const TUdpThread&) = delete;
    TUdpThread& operator=(const TUdpThread&) = delete;

    // Starts the thread; a second call does nothing.
    void Start();
    // Asks the thread to end after the block it is serving; does not wait.
    void Terminate();
    // Terminate, then wait while running the thread's synchronised calls.
    // A block waiting for its reply holds this up by one receive time-out
    // at most; a wait past StopDeadline is written to the network log and
    // goes on. Main thread only.
    void Stop();

    bool Ended() const { return worker_.Finished(); }
    uint64_t Passes() const { return passes_; }
    // Requests sent so far (made-up ones in emulation included).
    uint64_t Requests() const { return requests_; }
    // How long the last pass over the blocks took, ms.
    uint64_t LastPassMs() const { return lastPassMs_; }

    // Main thread: the command for a block given the stand's state, and the
    // request it makes. Clears a valve arming that has run out.
    static TBlockPlan ChooseCommand(stand::TVOKT& stand, int controller, int channel, int block);
    // Main thread: one parsed record into the model. (controller, channel,
    // block) name the block the request went to, which gets the command as
    // its Flag and any transparent answer.
    static void ApplyReply(stand::TVOKT& stand, const TRadioReply& reply, int sentCommand, int controller,
                           int channel, int block);

    static constexpr uint64_t CycleMs = 900;
    static constexpr uint64_t FastCycleMs = 10;
    static constexpr std::chrono::milliseconds StopDeadline{5000};

private:
    void Execute();
    void PollPass();
    void ServeBlock(int controller, int channel, int block);
    void Exchange(const TBlockPlan& plan);
    void Emulate(const TBlockPlan& plan);
    void ReportLinkMessage(const std::string& text, bool standError);
    void Log(const std::string& text) const;
    void Sync(const std::function<void()>& fn);
    int CountControllers();
    int CountChannels(int controller);

    stand::TVOKT& stand_;
    const TUdpThreadOptions options_;
    bool saveLog_ = true;
    std::string host_;
    int port_ = 0;
    std::unique_ptr<TTCPSockClient> client_;
    platform::TWorkerThread worker_;
    std::atomic<uint64_t> passes_{0};
    std::atomic<uint64_t> requests_{0};
    std::atomic<uint64_t> lastPassMs_{0};

    long RadioCounter = 0;
    bool FastNext = false;
    int CurController = 0;
    int CurChannel = 0;
    int CurBlock = 0;
};

}  // namespace radio
