/*
 * Runs one function on its own thread and lets the owner ask it to stop. Stopping is cooperative:
 * Terminate sets terminated_ and wakes Pause, and the body has to notice and return. The thread
 * sets finished_ as its last step, which WaitFinished waits for; lock_ and wake_ serve both flags.
 */
#include "platform/WorkerThread.h"

#include <cstdio>
#include <exception>

#include "platform/MainThread.h"
#include "platform/ThreadPriority.h"

namespace platform {

TWorkerThread::TWorkerThread(std::string name) : name_(std::move(name)) {}

TWorkerThread::~TWorkerThread() {
    if (!thread_.joinable())
        return;
    Terminate();
    MainThread().JoinDraining(thread_);
}

void TWorkerThread::Start(std::function<void()> body) {
    // Makes Start work once per object; later calls do nothing, even after the body has ended.
    if (started_.exchange(true))
        return;
    thread_ = std::thread([this, body = std::move(body)] {
        LowerCurrentThreadPriority();
        // An exception leaving a thread's function would end the whole program through
        // std::terminate.
        try {
            body();
        } catch (const std::exception& e) {
            Report(name_ + ": " + e.what());
        } catch (...) {
            Report(name_ + ": неизвестная ошибка");
        }
        {
            // Set under the lock so that a waiter cannot miss the wake-up between testing the flag
            // and falling asleep.
            std::lock_guard lock(lock_);
            finished_ = true;
        }
        wake_.notify_all();
    });
}

void TWorkerThread::Terminate() {
    {
        std::lock_guard lock(lock_);
        terminated_ = true;
    }
    wake_.notify_all();
}

// True means the full time passed and work may go on; false means stop, at once if the request
// came earlier.
bool TWorkerThread::Pause(std::chrono::milliseconds duration) {
    std::unique_lock lock(lock_);
    wake_.wait_for(lock, duration, [this] { return terminated_.load(); });
    return !terminated_;
}

bool TWorkerThread::WaitFinished(std::chrono::milliseconds deadline) {
    TMainThread& dispatcher = MainThread();
    if (dispatcher.IsMainThread())
        return dispatcher.WaitDraining([this] { return finished_.load(); }, deadline);
    // Off the main thread nobody may run the worker's calls here.
    std::unique_lock lock(lock_);
    return wake_.wait_for(lock, deadline, [this] { return finished_.load(); });
}

// The deadline decides the result and the report, not the join: a late thread is still waited for.
bool TWorkerThread::Stop(std::chrono::milliseconds deadline) {
    if (!thread_.joinable())
        return true;
    Terminate();
    const bool inTime = WaitFinished(deadline);
    if (!inTime)
        Report(name_ + ": поток не завершился за " + std::to_string(deadline.count()) + " мс, ожидание продолжается");
    MainThread().JoinDraining(thread_);
    return inTime;
}

void TWorkerThread::Report(const std::string& text) const {
    if (OnReport) {
        OnReport(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace platform
