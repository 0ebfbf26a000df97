/*
 * Runs framed request and response exchanges over numbered serial ports, and raw reads and writes
 * on the same ports. Exchange builds the frame once, then on each attempt purges the port, writes
 * the frame, collects a reply through Receive and judges it with DecodeReply. All ports share one
 * set of timings, one log and one pair of buffers, so reply data on one port can be overwritten by
 * an exchange on another. OpenPort must succeed before any transfer, since Opened yields a port
 * only while its descriptor is open.
 */
#include "Link.h"

#include "hdlc.h"

#include <chrono>
#include <cstring>
#include <thread>

namespace hdlc {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

}  // namespace

// The transmit buffer reserves 2 * (2 + 9990 + 2) + 4 = 19992 bytes, enough for the largest
// request with every byte escaped.
TLink::TLink(TExchangeLog& log) : log_(log), rx_(kRxSize) { txFrame_.reserve(MaxFrameSize(kMaxTxData)); }

// IsComPort has to be tested first, as it also keeps the number inside the array.
TSerialPort* TLink::Opened(int port) {
    if (!IsComPort(port) || !ports_[port].IsOpen())
        return nullptr;
    return &ports_[port];
}

bool TLink::OpenPort(int port, int speed) {
    if (!IsValidPort(port)) {
        log_.Line(log_.TxPrefix(port) + " InitComPort. Недопустимый адрес!");
        return false;
    }
    // For 240 to 255 Opened returns nullptr, so SetSpeed logs and returns False.
    if (!IsComPort(port)) {
        log_.Line(log_.TxPrefix(port) + " InitPortIP");
        return SetSpeed(port, speed);
    }
    // An open port keeps its descriptor and only changes speed.
    if (ports_[port].IsOpen()) {
        log_.Line(log_.TxPrefix(port) + " ReInitComPort");
        return SetSpeed(port, speed);
    }
    const bool ok = ports_[port].Open(ComDevicePath(port), speed);
    log_.Line(log_.TxPrefix(port) + " InitComPort, Speed=" + std::to_string(speed) + ", Result=" + BoolText(ok));
    return ok;
}

bool TLink::SetSpeed(int port, int speed) {
    TSerialPort* p = Opened(port);
    const bool ok = p && p->SetSpeed(speed);
    log_.Line(log_.TxPrefix(port) + " SetSpeed=" + std::to_string(speed) + ", Result=" + BoolText(ok));
    return ok;
}

bool TLink::ClosePort(int port) {
    if (!IsValidPort(port)) {
        log_.Line(log_.TxPrefix(port) + " CloseComPort. Недопустимый адрес!");
        return false;
    }
    // Ports 240 to 255 have array entries that are never opened, so closing them yields true.
    const bool ok = ports_[port].Close();
    log_.Line(log_.TxPrefix(port) + " CloseComPort, Result=" + BoolText(ok));
    return ok;
}

void TLink::SetTiming(int timeout, int attempts, int pause, int mode) {
    // Time-outs are read at every wait, so a new one reaches every open port at once.
    if (timeout >= 0)
        timing_.ResponseTimeout = timeout;
    if (attempts >= 0)
        timing_.Attempts = attempts;
    if (pause >= 0)
        timing_.RetryPause = pause;
    // Only the three known reply modes: any other would leave the frame's
    // layout undefined.
    if (mode >= 0 && mode <= 2)
        timing_.ReplyMode = mode;
}

// The time-out restarts with each byte, so a steady stream never times out; the receiver's
// Overflow ends it.
TLink::TOutcome TLink::Receive(TSerialPort& port, TReceiver& receiver) {
    receiver.Reset();
    for (;;) {
        uint8_t byte;
        // A hung-up line counts as a silent one.
        if (port.ReadByte(byte, timing_.ResponseTimeout) != TSerialPort::TRead::Byte)
            return TOutcome::Timeout;
        switch (receiver.Put(byte)) {
        case TReceiver::TState::Complete:
            return TOutcome::Frame;
        case TReceiver::TState::Overflow:
            return TOutcome::Overflow;
        case TReceiver::TState::Receiving:
            break;
        }
    }
}

int TLink::Exchange(int port, int address, int command, const uint8_t* data, int length) {
    if (!IsValidPort(port)) {
        log_.Line(log_.TxPrefix(port) + " hdlcSend. Недопустимый адрес!");
        return HDLC_PORTNOOPEN;
    }
    TSerialPort* p = Opened(port);
    if (!p)
        return HDLC_PORTNOOPEN;
    if (length < 0 || length > static_cast<int>(kMaxTxData) || (length > 0 && !data))
        return HDLC_MOREDATATX;

    // Only the low bytes count: 0x130 is sent as 0x30, and 0x1FF is a broadcast.
    const uint8_t adr = static_cast<uint8_t>(address & 0xFF);
    const uint8_t cmd = static_cast<uint8_t>(command & 0xFF);
    BuildFrame(adr, cmd, data, static_cast<size_t>(length), txFrame_);
    // Cleared before the first attempt, so a result other than HDLC_DATA leaves no reply data.
    rxLength_ = 0;
    int result = HDLC_OK;
    TReceiver receiver(rx_.data(), rx_.size());
    for (int attempt = 0; attempt < timing_.Attempts; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(timing_.RetryPause));
        log_.Line(log_.TxPrefix(port) + HexBytes(txFrame_.data(), txFrame_.size()));
        // Late bytes of an earlier attempt must not be taken for the answer to this one.
        p->Purge();
        p->Write(txFrame_.data(), txFrame_.size());
        if (adr == 0xFF)
            return HDLC_OK;  // a broadcast has no answer

        const TOutcome outcome = Receive(*p, receiver);
        log_.Line(log_.RxPrefix(port) + HexBytes(receiver.Data(), receiver.Count()));
        if (outcome == TOutcome::Timeout) {
            result = HDLC_TIMEOUT;
            continue;
        }
        if (outcome == TOutcome::Overflow) {
            result = HDLC_MOREDATARX;
            continue;
        }
        const TReply reply = DecodeReply(receiver.Data(), receiver.Count(), timing_.ReplyMode, adr, cmd);
        result = reply.Result;
        if (result == HDLC_ERRORCRC || result == HDLC_ERR)
            continue;
        if (result == HDLC_DATA) {
            // Source and target overlap in the same buffer, hence memmove. In mode 0 the content
            // 31 25 01 02 03 plus FCS has its data at offset 2, and 01 02 03 move to the front.
            std::memmove(rx_.data(), rx_.data() + reply.DataOffset, reply.DataCount);
            rxLength_ = static_cast<int>(reply.DataCount);
        }
        break;
    }
    log_.Line("result=" + std::to_string(result));
    return result;
}

int TLink::InPort(int port, uint8_t* buffer, int count) {
    TSerialPort* p = Opened(port);
    if (!p)
        return HDLC_PORTNOOPEN;
    int got = 0;
    if (count > 0)
        got = buffer ? p->Read(buffer, static_cast<size_t>(count), timing_.ResponseTimeout) : -1;
    log_.Line(log_.TxPrefix(port) + (got > 0 ? HexBytes(buffer, static_cast<size_t>(got)) : std::string()));
    return got;
}

int TLink::OutPort(int port, const uint8_t* data, int count) {
    TSerialPort* p = Opened(port);
    if (!p)
        return HDLC_PORTNOOPEN;
    if (count <= 0)
        return 0;
    if (!data)
        return -1;
    return p->Write(data, static_cast<size_t>(count));
}

}  // namespace hdlc
