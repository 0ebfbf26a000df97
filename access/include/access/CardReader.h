#pragma once
// One key read from the card reader on its serial port, run on a thread of
// its own so the window never waits for the port. The window polls State()
// on its timer: it shows the dialog while Waiting, the countdown text, and
// ends on the result; Cancel() is its "Отмена".
#include "access/ReaderSession.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace access_core {

struct TReaderState {
    TReadResult Result = rrRunning;
    bool PortFailed = false;  // the port could not be opened: no dialog
    bool Waiting = false;     // the reader took the start request
    std::string TimeText = "Время ожидания: 20 сек";
    std::string KeyText;
    std::string ErrorText;
    std::string PortError;
};

class TCardReader {
public:
    // Opens COM port `comPort` at 115200 baud and starts the read at once.
    explicit TCardReader(int comPort);
    // Ends the read without a word to the reader and closes the port.
    ~TCardReader();
    TCardReader(const TCardReader&) = delete;
    TCardReader& operator=(const TCardReader&) = delete;

    TReaderState State() const;
    void Cancel();
    // Waits until the read has finished or `timeoutMs` passes; true when
    // finished. For callers that have no event loop (tools, tests).
    bool WaitFinished(int timeoutMs) const;

private:
    void Run(int comPort);
    void Publish(const TReaderSession& session);

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    TReaderState state_;
    std::atomic<bool> cancel_{false};
    std::atomic<bool> quit_{false};
    std::thread thread_;
};

}  // namespace access_core
