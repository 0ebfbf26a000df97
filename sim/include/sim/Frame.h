#pragma once
// The device side of the controller link: request frames arrive as
// 0xFF 0x7E <address command data FCS, escaped> 0x7E, replies leave as
// 0x7E <address command data FCS, escaped> 0x7E. The check sequence is the
// 16-bit FCS of PPP (CRC-16/X.25). This is written apart from the link
// library on purpose: two independent ends are what catch framing faults.
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint16_t kFcsInit = 0xFFFF;
constexpr uint16_t kFcsGoodResidue = 0xF0B8;
// The longest request content we keep: address, command, 9990 data bytes, FCS.
constexpr size_t kMaxRequestContent = 2 + 9990 + 2;

uint16_t FcsUpdate(uint16_t fcs, uint8_t byte);
uint16_t FcsUpdate(uint16_t fcs, std::span<const uint8_t> bytes);
// The FCS to send for `content`: the complemented register, low byte first on the wire.
uint16_t FrameFcs(std::span<const uint8_t> content);

// Appends `byte`, escaped when it is a flag or an escape.
void AppendEscaped(std::vector<uint8_t>& out, uint8_t byte);

// Unescaped reply content: address, command, data, FCS low, FCS high.
std::vector<uint8_t> ReplyContent(uint8_t address, uint8_t command, std::span<const uint8_t> data);
// The wire form of `content`: opening flag, escaped content, closing flag
// (left out when `close` is false).
std::vector<uint8_t> WrapFrame(std::span<const uint8_t> content, bool close = true);
// A whole reply-mode-0 frame.
std::vector<uint8_t> BuildReply(uint8_t address, uint8_t command, std::span<const uint8_t> data);
// A request as the host sends it: the 0xFF lead-in, then the frame.
std::vector<uint8_t> BuildRequest(uint8_t address, uint8_t command, std::span<const uint8_t> data);
// The unescaped content of the first frame in `wire` (bytes before its
// opening flag skipped); what arrived so far when it does not close.
std::vector<uint8_t> FrameContent(std::span<const uint8_t> wire);

struct TRequest {
    uint8_t address = 0;
    uint8_t command = 0;
    std::vector<uint8_t> data;
};

// Collects request frames from the byte stream of one port. Bytes before the
// first flag are ignored; back-to-back flags open one frame; a closing flag
// ends a frame and may open the next. The host's lead-in byte between frames
// is dropped; after an overflow everything up to the next flag is ignored.
class TFrameReceiver {
public:
    enum class TEvent {
        None,      // byte taken, no frame ended
        Frame,     // a good request is in Request()
        BadFcs,    // a frame ended whose check sequence is wrong
        TooShort,  // a frame ended with fewer than 4 content bytes
        Overflow,  // a frame grew past the longest request; dropped
    };

    TEvent Push(uint8_t byte);
    const TRequest& Request() const { return request_; }
    bool InFrame() const { return inFrame_; }
    void Reset();

private:
    TEvent Finish();

    bool inFrame_ = false;
    bool escape_ = false;
    std::vector<uint8_t> content_;
    TRequest request_;
};

}  // namespace sim
