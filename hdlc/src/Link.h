#pragma once
// The state of the link: one port per number, the timing of exchanges, one
// transmit and one receive buffer, and the exchange log. No lock: calls must
// not overlap, which the stand guarantees by calling from one thread.
#include "ExchangeLog.h"
#include "Frame.h"
#include "SerialPort.h"

#include <array>
#include <cstdint>
#include <vector>

namespace hdlc {

struct TTiming {
    int ResponseTimeout = 100;  // ms per received byte
    int Attempts = 2;
    int RetryPause = 10;  // ms before every attempt after the first
    int ReplyMode = 0;
};

class TLink {
public:
    explicit TLink(TExchangeLog& log);

    bool OpenPort(int port, int speed);
    bool SetSpeed(int port, int speed);
    bool ClosePort(int port);
    void SetTiming(int timeout, int attempts, int pause, int mode);
    // One request and at most one response; on HDLC_DATA the response data
    // are at RxBuffer(), RxLength() bytes.
    int Exchange(int port, int address, int command, const uint8_t* data, int length);
    int InPort(int port, uint8_t* buffer, int count);
    int OutPort(int port, const uint8_t* data, int count);

    uint8_t* RxBuffer() { return rx_.data(); }
    int RxLength() const { return rxLength_; }
    const TTiming& Timing() const { return timing_; }
    TExchangeLog& Log() { return log_; }

private:
    enum class TOutcome { Frame, Timeout, Overflow };

    static bool IsValidPort(int port) { return port >= 1 && port <= 255; }
    // Ports from 240 on are reserved for an IP route that has no transport.
    static bool IsComPort(int port) { return port >= 1 && port < 240; }
    // The open port with this number, or nullptr.
    TSerialPort* Opened(int port);
    TOutcome Receive(TSerialPort& port, TReceiver& receiver);

    TExchangeLog& log_;
    std::array<TSerialPort, 256> ports_;
    TTiming timing_;
    std::vector<uint8_t> txFrame_;
    std::vector<uint8_t> rx_;
    int rxLength_ = 0;
};

}  // namespace hdlc
