/*
 * Runs one key read on a worker thread and hands its progress to other threads as a copied state.
 * The worker alone owns the port and the session: it writes the session's requests, publishes the
 * state, reads the port briefly and feeds bytes and time back. Other threads reach it only through
 * two atomic flags and the state under the mutex.
 */
#include "access/CardReader.h"

#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <algorithm>
#include <chrono>

namespace access_core {

namespace {
constexpr int ReaderBaud = 115200;
// The longest the worker waits before looking at Cancel and quit again.
constexpr uint64_t WakeEveryMs = 20;
}  // namespace

TCardReader::TCardReader(int comPort) {
    thread_ = std::thread([this, comPort] { Run(comPort); });
}

TCardReader::~TCardReader() {
    // The worker checks the flag between short port waits. It must be joined before the members it
    // uses are destroyed.
    quit_ = true;
    if (thread_.joinable())
        thread_.join();
}

TReaderState TCardReader::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void TCardReader::Cancel() {
    // Only a flag, because the session belongs to the worker, which passes the request on in its
    // next round.
    cancel_ = true;
}

bool TCardReader::WaitFinished(int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The predicate returns at once if the read is already over and ignores wake-ups for mere
    // progress.
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [this] { return state_.Result != rrRunning; });
}

void TCardReader::Publish(const TReaderSession& session) {
    {
        std::lock_guard lock(mutex_);
        state_.Result = session.Result();
        state_.Waiting = session.Waiting();
        state_.TimeText = session.TimeText();
        state_.KeyText = session.KeyText();
        state_.ErrorText = session.ErrorText();
    }
    changed_.notify_all();
}

void TCardReader::Run(int comPort) {
    platform::TSerialPort port;
    if (!port.Open(comPort, ReaderBaud)) {
        {
            std::lock_guard lock(mutex_);
            state_.Result = rrStartFailed;
            state_.PortFailed = true;
            state_.PortError = port.Error();
        }
        changed_.notify_all();
        return;
    }
    TReaderSession session(platform::GetTick64());
    bool cancelled = false;
    while (!quit_) {
        std::string out;
        // Output is drained before the Finished check, so a request queued by the last step still
        // goes out.
        while (session.TakeOutput(out)) {
            // A send starts clean: what is left of an earlier reply is dropped.
            port.Purge();
            port.Write(out);
        }
        Publish(session);
        if (session.Finished())
            return;
        uint64_t now = platform::GetTick64();
        const uint64_t deadline = session.NextDeadline();
        // A deadline 120 ms away gives a wait of 20 ms, one 5 ms away gives 5, one already past
        // gives 0.
        const uint64_t wait = deadline > now ? std::min(deadline - now, WakeEveryMs) : 0;
        uint8_t buffer[256];
        const int n = port.Read(buffer, sizeof buffer, int(wait));
        if (n < 0)  // the port failed: let the session's time-outs speak
            std::this_thread::sleep_for(std::chrono::milliseconds(wait));
        now = platform::GetTick64();
        // Bytes go in before OnTime, so a reply already read is not overtaken by its own time-out.
        for (int i = 0; i < n; ++i)
            session.OnByte(buffer[i], now);
        session.OnTime(now);
        // cancel_ stays set, so the local flag keeps the session from being cancelled again each
        // round.
        if (cancel_ && !cancelled) {
            cancelled = true;
            session.Cancel(now);
        }
    }
}

}  // namespace access_core
