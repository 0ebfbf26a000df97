#pragma once
// The polling thread: the one thread that talks to the stand's controllers.
// It opens their ports, polls every active channel in a cycle with a 100 ms
// pause, sends pending set-points, outputs and queued service commands, and
// hands every result to the stand on the main thread. When asked to end it
// leaves every enabled channel at a safe pressure and closes the ports.
//
// Every change of the model goes through platform::MainThread().Synchronize;
// the owner (the main thread) must keep draining the dispatcher, and stops the
// thread with Stop(), which drains while it waits.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/WorkerThread.h"

namespace stand {

class TVOKT;
class TController;
class TChannel;

class TComTread {
public:
    // `pressAfterCloseTrain` (atmospheres) is what every enabled channel of an
    // open port is set to when the thread ends.
    TComTread(TVOKT& stand, double pressAfterCloseTrain);
    // Stops the thread if it still runs (main thread only, like Stop).
    ~TComTread();
    TComTread(const TComTread&) = delete;
    TComTread& operator=(const TComTread&) = delete;

    // Starts the thread; a second call does nothing.
    void Start();
    // Asks the thread to end after the channel it is serving; does not wait.
    void Terminate();
    // Terminate, then wait for the shutdown pass and the port closing while
    // running the thread's synchronised calls. A wait past StopDeadline is
    // written to the system log and goes on. Main thread only.
    void Stop();

    // Set after the first port-opening pass, whether or not a port opened.
    bool Ready() const { return ready_; }
    // The thread body has ended (after the shutdown pass, or right after Ready
    // when no port could be opened).
    bool Ended() const { return worker_.Finished(); }
    // Polling passes completed so far.
    uint64_t Passes() const { return passes_; }

    // A shutdown pass over every enabled channel with the short link timing
    // fits well within this on any stand.
    static constexpr std::chrono::milliseconds StopDeadline{10000};

private:
    // What the thread reads of the stand that is not an atomic flag, taken on
    // the main thread once per pass.
    struct TStandView {
        bool Emul = false;
        bool ReadStatus = false;
        int TimOutRepeat = 50;
        int CountRepeat = 3;
        int64_t TestStart = -1;
        int64_t TestDuration = 0;
        int TestController = 0;
        int TestChannel = 0;
    };

    void Execute();
    void TakeView();
    void ApplyLinkTiming() const;
    bool OpenPorts();
    // A port whose speed cannot be re-applied is gone (a converter pulled
    // out): it is closed and marked, and tried again once a second, so its
    // channels show no value instead of their last one and come back with it.
    void LosePort(int port);
    void ReopenPorts();
    void PollPass();
    void VisitChannel(int c, int ch);
    void ResetValues(const TController& controller);
    void ReadFeedLine(const TController& controller);
    void ReadStatus(const TController& controller);
    void WriteOutput(int c, int ch, const TController& controller, TChannel& channel);
    void WriteSetpoints(int c, int ch, const TController& controller, TChannel& channel);
    void ReadMeasurements(const TController& controller, const TChannel& channel);
    void SendQueuedCommand(int c, int ch, TController& controller);
    void Deliver(int c, int ch);
    void Emulate(int c, int ch);
    bool LinkTestStep();
    void ShutdownPass();
    void ClosePorts();

    // One exchange; the reply data are copied into reply_ at once.
    int Exchange(int port, int address, int command, const uint8_t* data, int length);
    int ReplyWord(size_t index) const;
    // A model change on the main thread; a failing subscriber is logged and
    // does not end the thread.
    void Sync(const std::function<void()>& fn);
    std::vector<int> DistinctPorts() const;

    TVOKT& stand_;
    const double pressAfterCloseTrain_;
    platform::TWorkerThread worker_;
    std::atomic<bool> ready_{false};
    std::atomic<uint64_t> passes_{0};

    TStandView view_;
    uint64_t lastReopen_ = 0;
    std::vector<uint8_t> reply_;
    int FlowRaw = -10;
    int PressRaw = -10;
    int NmRaw = -10;
    int CurController = 0;
    int CurChannel = 0;
    int LastResult = 0;
    int StatusByte = 0;
    int TestSent = 0;
    int TestOk = 0;
    // Last whole second of each channel's emulated ramp, per controller.
    std::vector<std::vector<int64_t>> EmuSecond;
};

}  // namespace stand
