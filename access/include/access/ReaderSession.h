#pragma once
// One key read from the card reader as a state machine driven by received
// bytes and a millisecond clock, so it runs the same against a real port,
// in simulated time and under a fuzzer. It never blocks and never sleeps:
// the owner writes what TakeOutput gives, feeds what arrives, and calls
// OnTime once NextDeadline has passed.
#include "access/WakeText.h"

#include <cstdint>
#include <string>

namespace access_core {

constexpr int ReaderByteTimeoutMs = 120;  // per byte of a reply
constexpr int ReaderRetryPauseMs = 50;
constexpr int ReaderTries = 3;
constexpr int ReaderTickMs = 100;
constexpr int ReaderCountdown = 210;  // ticks: 21 s

// One request with its tries: sent, answered byte by byte, retried after a
// pause unless the reader refused it.
class TReaderTransaction {
public:
    enum TPhase { Idle, Receiving, Pausing, Accepted, Refused, Failed };

    void Start(const TWakeFrame& request, uint64_t now);
    void OnByte(uint8_t byte, uint64_t now);
    void OnTime(uint64_t now);
    TPhase Phase() const { return phase_; }
    bool Busy() const { return phase_ == Receiving || phase_ == Pausing; }
    uint64_t Deadline() const { return deadline_; }
    int Tries() const { return tries_; }
    const TWakeFrame& Reply() const { return receiver_.Frame(); }
    // The bytes of the last send not yet taken; a send always purges the
    // port first so a late reply to an earlier try is not read as this one's.
    bool TakeOutput(std::string& bytes);

private:
    void Send(uint64_t now);
    void RetryOrFail(uint64_t now);

    TWakeFrame request_;
    TTextFrameReceiver receiver_;
    TPhase phase_ = Idle;
    uint64_t deadline_ = 0;
    int tries_ = 0;
    std::string pending_;
    bool hasPending_ = false;
};

enum TReadResult {
    rrRunning,
    rrKey,          // KeyText holds the key
    rrBadKey,       // "Неисправный ключ!"
    rrNoAnswer,     // a poll failed: "Считыватель не отвечает!"
    rrStartFailed,  // the reader did not take the start request; no dialog
    rrCancelled,    // the operator cancelled
    rrTimedOut,     // no key within the countdown
};

class TReaderSession {
public:
    // Sends the start request at once.
    explicit TReaderSession(uint64_t now);

    void OnByte(uint8_t byte, uint64_t now);
    void OnTime(uint64_t now);
    // Stops the reader (its answer does not matter) and ends the read.
    void Cancel(uint64_t now);

    uint64_t NextDeadline() const;
    bool TakeOutput(std::string& bytes) { return transaction_.TakeOutput(bytes); }

    TReadResult Result() const { return result_; }
    bool Finished() const { return result_ != rrRunning; }
    // True once the reader took the start request: the dialog shows.
    bool Waiting() const { return waiting_; }
    int Countdown() const { return countdown_; }
    // The countdown label: its design text until the first poll, then the
    // whole seconds left.
    const std::string& TimeText() const { return timeText_; }
    const std::string& KeyText() const { return keyText_; }
    std::string ErrorText() const;  // for rrBadKey and rrNoAnswer, else empty

private:
    enum TStage { Starting, Idle, Polling, Stopping, Done };
    void Advance(uint64_t now);
    void AfterPoll(uint64_t now);
    void BeginStop(uint64_t now, TReadResult result);

    TReaderTransaction transaction_;
    TStage stage_ = Starting;
    TReadResult result_ = rrRunning;
    TReadResult stopResult_ = rrCancelled;
    bool waiting_ = false;
    int countdown_ = ReaderCountdown;
    uint64_t tickStart_ = 0;
    uint64_t nextTick_ = 0;
    std::string keyText_;
    std::string timeText_ = "Время ожидания: 20 сек";
};

// The check of a key read from a card: the CRC-8 (from 0) of byte 0 and then
// bytes 6 down to 1 must equal byte 7.
bool KeyCheckOk(const std::vector<uint8_t>& key);
// The 8 bytes as upper-case hex, byte 0 first, "-" before the check byte:
// "01A2B3C4D5E6F7-XX".
std::string KeyText(const std::vector<uint8_t>& key);
// The check byte a reader appends to the first seven bytes.
uint8_t KeyCheckByte(const std::vector<uint8_t>& firstSeven);

}  // namespace access_core
