#pragma once
// The one way worker threads reach the model: a worker posts a closure and
// blocks until the main thread has run it. The Qt front end drains from its
// event loop (it installs a wake-up hook); command-line tools and tests drain
// themselves. Waiting for a worker to end keeps draining, so a worker's last
// synchronised calls always complete.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace platform {

class TMainThread {
public:
    TMainThread();

    // The process-wide dispatcher. Its main thread is the thread that first
    // asked for it, unless SetMainThreadHere moved it.
    static TMainThread& Instance();

    void SetMainThreadHere();
    bool IsMainThread() const;

    // Runs `fn` on the main thread and returns after it ran. On the main
    // thread itself it runs at once. An exception thrown by `fn` is passed
    // back to the caller.
    void Synchronize(const std::function<void()>& fn);

    // Runs every closure posted so far; returns how many ran.
    int Drain();
    // Waits up to `timeout` for a posted closure and runs what is pending;
    // returns how many ran.
    int DrainFor(std::chrono::milliseconds timeout);

    // Joins the thread while running its synchronised calls.
    void JoinDraining(std::thread& worker);
    // Calls `done()` repeatedly while draining until it is true or the
    // timeout passes; returns done().
    bool WaitDraining(const std::function<bool()>& done, std::chrono::milliseconds timeout);

    // Called (from the posting thread) after each post, so an event loop can
    // schedule a drain. Empty hook: nothing is called.
    void SetWakeup(std::function<void()> wakeup);

private:
    struct Call;
    void Wake();

    std::mutex mutex_;
    std::condition_variable posted_;    // a closure was posted, or Wake()
    std::condition_variable finished_;  // a closure ran
    std::deque<Call*> queue_;
    unsigned long wakeups_ = 0;
    std::function<void()> wakeup_;
    std::thread::id mainId_;
};

// Short form for the process-wide dispatcher.
inline TMainThread& MainThread() { return TMainThread::Instance(); }

}  // namespace platform
