/*
 * Lets other threads run functions on the main thread and wait for them to finish. Synchronize
 * queues a pointer to a record on its own stack and blocks until Drain has run it; posted_ wakes
 * the draining side and finished_ the callers, with mutex_ guarding the queue and the done flags.
 * JoinDraining and WaitDraining keep draining while they wait, because a plain wait would deadlock
 * with a worker blocked in Synchronize.
 */
#include "platform/MainThread.h"

#include <atomic>
#include <exception>

namespace platform {

struct TMainThread::Call {
    const std::function<void()>* fn = nullptr;
    bool done = false;
    std::exception_ptr error;
};

TMainThread::TMainThread() : mainId_(std::this_thread::get_id()) {}

TMainThread& TMainThread::Instance() {
    static TMainThread instance;
    return instance;
}

void TMainThread::SetMainThreadHere() {
    std::lock_guard lock(mutex_);
    mainId_ = std::this_thread::get_id();
}

bool TMainThread::IsMainThread() const {
    return std::this_thread::get_id() == mainId_;
}

void TMainThread::SetWakeup(std::function<void()> wakeup) {
    std::lock_guard lock(mutex_);
    wakeup_ = std::move(wakeup);
}

void TMainThread::Synchronize(const std::function<void()>& fn) {
    // Queueing from the main thread would make it wait for itself, so the call runs directly.
    if (IsMainThread()) {
        fn();
        return;
    }
    Call call;
    call.fn = &fn;
    std::function<void()> wakeup;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(&call);
        // Copied under the lock but called outside it, so the wakeup may itself use this object.
        wakeup = wakeup_;
    }
    posted_.notify_all();
    if (wakeup)
        wakeup();
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [&] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

int TMainThread::Drain() {
    int ran = 0;
    for (;;) {
        Call* call = nullptr;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            call = queue_.front();
            queue_.pop_front();
        }
        // Runs without the lock, so other threads can post meanwhile. An exception is rethrown in
        // the waiting caller, and draining goes on.
        try {
            (*call->fn)();
        } catch (...) {
            call->error = std::current_exception();
        }
        {
            std::lock_guard lock(mutex_);
            // The last access to the record: once the caller sees `done`, it may return and
            // destroy it.
            call->done = true;
        }
        finished_.notify_all();
        ++ran;
    }
    return ran;
}

int TMainThread::DrainFor(std::chrono::milliseconds timeout) {
    {
        std::unique_lock lock(mutex_);
        // Wake queues nothing, so a change of this counter is what ends the wait.
        const unsigned long seen = wakeups_;
        posted_.wait_for(lock, timeout, [&] { return !queue_.empty() || wakeups_ != seen; });
    }
    return Drain();
}

void TMainThread::Wake() {
    {
        std::lock_guard lock(mutex_);
        ++wakeups_;
    }
    posted_.notify_all();
}

void TMainThread::JoinDraining(std::thread& worker) {
    if (!worker.joinable())
        return;
    if (!IsMainThread()) {
        worker.join();
        return;
    }
    // A helper joins the worker so the main thread can keep serving the
    // worker's last synchronised calls until it has really ended.
    std::atomic<bool> ended{false};
    std::thread joiner([&] {
        worker.join();
        ended = true;
        Wake();
    });
    // A Wake that comes between this test and the wait goes unseen; the 10 ms slice limits the
    // delay.
    while (!ended)
        DrainFor(std::chrono::milliseconds(10));
    joiner.join();
    Drain();
}

bool TMainThread::WaitDraining(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        // Tested once more, since the last drain may have met the condition.
        if (now >= deadline)
            return done();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
        DrainFor(std::min(left, std::chrono::milliseconds(10)));
    }
    return true;
}

}  // namespace platform
