#pragma once
// A worker thread that reaches the model through the dispatcher (the polling
// and radio threads): it runs its body below normal priority, pauses in a
// way that Terminate cuts short, and is stopped from the main thread while
// the dispatcher keeps running the worker's synchronised calls, so its last
// calls (a shutdown pass, a final status text) always complete.
//
// Stop waits until the body has ended even past its deadline: the body uses
// its owner, which may not be freed under it. Every blocking call in a body
// must therefore be bounded (link time-outs, socket receive time-outs); the
// deadline only makes a slow ending visible: at the deadline the overrun is
// reported once, through OnReport, and the wait goes on.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class TWorkerThread {
public:
    // `name` starts the overrun report ("Опрос контроллеров").
    explicit TWorkerThread(std::string name);
    // Stops a thread that still runs; the owner should have stopped it
    // before its own members went away.
    ~TWorkerThread();
    TWorkerThread(const TWorkerThread&) = delete;
    TWorkerThread& operator=(const TWorkerThread&) = delete;

    // Runs `body` on a new thread below normal priority. Only the first call
    // starts anything: a worker runs once. An exception that escapes the
    // body is reported through OnReport instead of ending the
    // process.
    void Start(std::function<void()> body);
    // Asks the body to end (it checks Terminated) and wakes a Pause at once.
    // Does not wait.
    void Terminate();
    bool Terminated() const { return terminated_; }
    // Sleeps up to `duration`; returns false at once when terminated.
    bool Pause(std::chrono::milliseconds duration);

    // Terminate, then wait for the body to end while running its synchronised
    // calls (on the main thread; elsewhere a plain wait). Returns false when
    // the deadline passed first; the overrun has then been reported.
    bool Stop(std::chrono::milliseconds deadline);

    bool Started() const { return started_; }
    // The body has returned.
    bool Finished() const { return finished_; }

    // Where reports go (called on the thread that calls Stop, or on the worker
    // for an escaped exception). Empty: standard error. A writer must not
    // block for long, and must not throw.
    std::function<void(const std::string&)> OnReport;

private:
    void Report(const std::string& text) const;
    bool WaitFinished(std::chrono::milliseconds deadline);

    const std::string name_;
    std::thread thread_;
    std::mutex lock_;
    std::condition_variable wake_;
    std::atomic<bool> started_{false};
    std::atomic<bool> terminated_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace platform
