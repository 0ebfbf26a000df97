/*
 * Runs one file copy at a time on a background thread and reports its progress to a window through
 * queued signals. Starting prepares the notifier, connects the window and launches the thread;
 * waiting keeps the event loop turning until the thread sets its done flag, then joins it. The
 * flag is guarded by a mutex, and the last error is atomic so it can be read at any moment.
 */
#include "ui/FileCopy.h"

#include <QCoreApplication>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/FileCopy.h"

namespace ui {

namespace {

// The copy thread and what it reports to. Joined at the latest when the
// program ends.
class TFileCopyState {
public:
    // Destroying a std::thread that is still joinable would terminate the program.
    ~TFileCopyState() { Join(); }

    bool Start(const QString& source, const QString& target, QObject* window)
    {
        // Blocks until an earlier copy has ended. Only then may notifier_ be replaced, since the
        // running thread still uses the old one through a plain pointer.
        Join();
        if (source.size() >= MaxCopyNameLength || target.size() >= MaxCopyNameLength)
            return false;
        notifier_ = std::make_unique<TCopyNotifier>();
        // Connected before the thread exists, so the first signal cannot be missed.
        if (window != nullptr)
            Connect(window);
        done_ = false;
        try {
            thread_ = std::thread(&TFileCopyState::Run, this, source.toStdString(),
                                  target.toStdString(), notifier_.get());
        } catch (const std::system_error&) {
            // When no thread can be created, thread_ stays unjoinable and a following Wait returns
            // false at once.
            notifier_.reset();
            return false;
        }
        return true;
    }

    // True means that a copy has ended, not that it succeeded; LastError tells that. False means
    // there was nothing to wait for, including a copy already waited for.
    bool Wait()
    {
        if (!thread_.joinable())
            return false;
        for (;;) {
            // Events run before the lock is taken, so a slot never executes while this thread
            // holds the mutex. The wait of at most 10 ms sets how often the window gets its turn.
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            std::unique_lock<std::mutex> lock(mutex_);
            if (ended_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; }))
                break;
        }
        Join();
        // The last queued progress signals reach the window before we return.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        return true;
    }

    int LastError() const { return lastError_; }

private:
    void Connect(QObject* window)
    {
        // Queued: emitted from the copy thread, delivered on the window's.
        const QMetaObject* meta = window->metaObject();
        // A window may offer only some of the three slots; those it lacks are skipped.
        if (meta->indexOfSlot("CopyStarted(qulonglong)") >= 0)
            QObject::connect(notifier_.get(), SIGNAL(Started(qulonglong)), window,
                             SLOT(CopyStarted(qulonglong)), Qt::QueuedConnection);
        if (meta->indexOfSlot("CopyChunk(qulonglong)") >= 0)
            QObject::connect(notifier_.get(), SIGNAL(Chunk(qulonglong)), window,
                             SLOT(CopyChunk(qulonglong)), Qt::QueuedConnection);
        if (meta->indexOfSlot("CopyFinished(int)") >= 0)
            QObject::connect(notifier_.get(), SIGNAL(Finished(int)), window,
                             SLOT(CopyFinished(int)), Qt::QueuedConnection);
    }

    // The names come by value, so the thread has its own copies and does not depend on the
    // caller's strings.
    void Run(std::string source, std::string target, TCopyNotifier* notifier)
    {
        platform::CopyProgress progress;
        progress.started = [notifier](uint64_t total) { emit notifier->Started(total); };
        progress.chunk = [notifier](uint64_t copied) {
            emit notifier->Chunk(copied);
            return true;
        };
        const int error = platform::CopyFileChunked(source, target, progress);
        lastError_ = error;
        // Emitted before done_ is set, so the signal is already queued when Wait wakes and its
        // last round of events delivers it.
        emit notifier->Finished(error);
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
        ended_.notify_all();
    }

    void Join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    std::thread thread_;
    std::unique_ptr<TCopyNotifier> notifier_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::atomic<int> lastError_{0};
};

// Created at first use and shared by the three functions below, so they all refer to the same
// copy.
TFileCopyState& State()
{
    static TFileCopyState state;
    return state;
}

}  // namespace

bool StartFileCopy(const QString& source, const QString& target, QObject* window)
{
    return State().Start(source, target, window);
}

bool WaitFileCopy() { return State().Wait(); }

int LastFileCopyError() { return State().LastError(); }

}  // namespace ui
