#pragma once
// The card reader's text framing: ":" address(4 hex) command(2) length(4)
// data(2 per byte) ";", no check sum. Requests are built whole; replies are
// taken byte by byte so the caller decides how long to wait for each byte.
#include <cstdint>
#include <string>
#include <vector>

namespace access_core {

constexpr uint16_t ReaderAddress = 0x5FFF;
constexpr uint8_t CmdStart = 0x41;     // "A": wait for a key
constexpr uint8_t CmdStop = 0x42;      // "B": stop reading
constexpr uint8_t CmdPoll = 0x43;      // "C": a key, if one is applied
constexpr uint8_t CmdAccepted = 0x33;  // "3": request done
constexpr uint8_t CmdRefused = 0x22;   // request refused, not retried
constexpr int ReaderDataCapacity = 128;

struct TWakeFrame {
    uint16_t Address = 0;
    uint8_t Command = 0;
    std::vector<uint8_t> Data;
};

std::string EncodeTextFrame(const TWakeFrame& frame);

// Collects one reply. Feed bytes until the state leaves Collecting; a
// byte time-out is the caller's to report through Timeout().
class TTextFrameReceiver {
public:
    enum TState { AwaitStart, Collecting, Done, Failed };

    explicit TTextFrameReceiver(int capacity = ReaderDataCapacity);
    void Reset();
    TState Feed(uint8_t byte);
    void Timeout();
    TState State() const { return state_; }
    // Valid when Done.
    const TWakeFrame& Frame() const { return frame_; }

private:
    void Parse();

    int capacity_;
    TState state_ = AwaitStart;
    std::string text_;
    TWakeFrame frame_;
};

}  // namespace access_core
