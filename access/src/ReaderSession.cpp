/*
 * Drives a key reader without blocking: the caller passes in bytes and the time, collects output
 * and asks for the next deadline. A transaction sends one request and repeats it until it is
 * accepted, refused or out of tries. The session chains transactions: a start, then polls with
 * idle gaps, and a stop when the wait is cancelled or runs out. Keys are checked by CRC before
 * they are turned into text.
 */
#include "access/ReaderSession.h"

#include "access/Crc.h"

#include <algorithm>
#include <cstdio>

namespace access_core {

// ---- one request ----

void TReaderTransaction::Start(const TWakeFrame& request, uint64_t now) {
    request_ = request;
    tries_ = 0;
    Send(now);
}

// Runs for the first try and for each repeat. The frame is encoded again because TakeOutput moves
// it away, and the receiver is reset so that no part of an earlier reply is left in it.
void TReaderTransaction::Send(uint64_t now) {
    ++tries_;
    pending_ = EncodeTextFrame(request_);
    hasPending_ = true;
    receiver_.Reset();
    phase_ = Receiving;
    deadline_ = now + ReaderByteTimeoutMs;
}

bool TReaderTransaction::TakeOutput(std::string& bytes) {
    if (!hasPending_)
        return false;
    bytes = std::move(pending_);
    pending_.clear();
    hasPending_ = false;
    return true;
}

void TReaderTransaction::OnByte(uint8_t byte, uint64_t now) {
    if (phase_ != Receiving)
        return;  // between tries the port is purged anyway
    const auto state = receiver_.Feed(byte);
    if (state == TTextFrameReceiver::Failed) {
        RetryOrFail(now);
        return;
    }
    if (state == TTextFrameReceiver::Collecting || state == TTextFrameReceiver::AwaitStart) {
        // Each byte renews the deadline, so the timeout limits the silence between bytes and not
        // the length of the whole reply.
        deadline_ = now + ReaderByteTimeoutMs;
        return;
    }
    const uint8_t command = receiver_.Frame().Command;
    if (command == CmdAccepted)
        phase_ = Accepted;
    else if (command == CmdRefused)
        phase_ = Refused;
    else
        RetryOrFail(now);
}

// In a finished phase neither branch applies, so late timer calls do nothing.
void TReaderTransaction::OnTime(uint64_t now) {
    if (now < deadline_)
        return;
    if (phase_ == Receiving) {
        receiver_.Timeout();
        RetryOrFail(now);
    } else if (phase_ == Pausing) {
        Send(now);
    }
}

void TReaderTransaction::RetryOrFail(uint64_t now) {
    // `tries_` already counts the first send, so ReaderTries is the total number of sends, not of
    // repeats.
    if (tries_ >= ReaderTries) {
        phase_ = Failed;
        return;
    }
    phase_ = Pausing;
    deadline_ = now + ReaderRetryPauseMs;
}

// ---- one key read ----

namespace {
TWakeFrame ReaderRequest(uint8_t command) {
    TWakeFrame f;
    f.Address = ReaderAddress;
    f.Command = command;
    return f;
}
}  // namespace

TReaderSession::TReaderSession(uint64_t now) {
    transaction_.Start(ReaderRequest(CmdStart), now);
}

uint64_t TReaderSession::NextDeadline() const {
    // The largest value tells the caller that there is nothing left to wait for.
    if (Finished())
        return UINT64_MAX;
    if (stage_ == Idle)
        return nextTick_;
    return transaction_.Deadline();
}

void TReaderSession::OnByte(uint8_t byte, uint64_t now) {
    if (Finished() || stage_ == Idle)
        return;
    transaction_.OnByte(byte, now);
    Advance(now);
}

void TReaderSession::OnTime(uint64_t now) {
    if (Finished())
        return;
    if (stage_ == Idle) {
        if (now < nextTick_)
            return;
        stage_ = Polling;
        tickStart_ = now;
        transaction_.Start(ReaderRequest(CmdPoll), now);
        return;
    }
    transaction_.OnTime(now);
    Advance(now);
}

void TReaderSession::Cancel(uint64_t now) {
    // A stop already under way keeps its own result, so a cancel after a timeout still ends as
    // rrTimedOut.
    if (Finished() || stage_ == Stopping)
        return;
    BeginStop(now, rrCancelled);
}

void TReaderSession::BeginStop(uint64_t now, TReadResult result) {
    stage_ = Stopping;
    stopResult_ = result;
    transaction_.Start(ReaderRequest(CmdStop), now);
}

void TReaderSession::Advance(uint64_t now) {
    if (transaction_.Busy())
        return;
    const bool ok = transaction_.Phase() == TReaderTransaction::Accepted;
    switch (stage_) {
    case Starting:
        if (!ok) {
            result_ = rrStartFailed;
            stage_ = Done;
            return;
        }
        waiting_ = true;
        stage_ = Idle;
        nextTick_ = now + ReaderTickMs;
        return;
    case Polling:
        if (!ok) {
            result_ = rrNoAnswer;
            stage_ = Done;
            return;
        }
        AfterPoll(now);
        return;
    case Stopping:
        // The result chosen in BeginStop stands whether or not the reader accepted the stop
        // request.
        result_ = stopResult_;
        stage_ = Done;
        return;
    case Idle:
    case Done:
        return;
    }
}

void TReaderSession::AfterPoll(uint64_t now) {
    const auto& data = transaction_.Reply().Data;
    // Eight data bytes mean that a key was read, good or bad, and the session ends without a stop
    // request. Any other size counts as one more poll without a key.
    if (data.size() == 8) {
        stage_ = Done;
        if (KeyCheckOk(data)) {
            keyText_ = access_core::KeyText(data);
            result_ = rrKey;
        } else {
            result_ = rrBadKey;
        }
        return;
    }
    --countdown_;
    // Integer division turns ticks into whole seconds: a count of 299 shows 29.
    timeText_ = "Время ожидания: " + std::to_string(countdown_ / 10) + " сек";
    if (countdown_ <= 0) {
        countdown_ = 0;
        BeginStop(now, rrTimedOut);
        return;
    }
    // With a poll begun at 1000 and answered at 1030 the next is due at 1100; if answered at 1250,
    // it is due at once.
    stage_ = Idle;
    // Ticks keep their 100 ms rhythm; a slow poll is followed at once.
    nextTick_ = std::max(tickStart_ + ReaderTickMs, now);
}

std::string TReaderSession::ErrorText() const {
    if (result_ == rrBadKey)
        return "Неисправный ключ!";
    if (result_ == rrNoAnswer)
        return "Считыватель не отвечает!";
    return {};
}

// ---- the key ----

uint8_t KeyCheckByte(const std::vector<uint8_t>& key) {
    // The order is part of the check: byte 0 first, then bytes 6 down to 1. A key shorter than
    // seven bytes makes `at` throw.
    TCRC8 crc(0);
    crc.Add(key.at(0));
    for (int i = 6; i >= 1; --i)
        crc.Add(key.at(size_t(i)));
    return crc.Value();
}

bool KeyCheckOk(const std::vector<uint8_t>& key) {
    // The size is tested first, so the indexing is never reached with a short key.
    return key.size() == 8 && KeyCheckByte(key) == key[7];
}

std::string KeyText(const std::vector<uint8_t>& key) {
    std::string text;
    for (size_t i = 0; i < key.size(); ++i) {
        if (i == 7)
            text += '-';
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(key[i]));
        text += hex;
    }
    return text;
}

}  // namespace access_core
