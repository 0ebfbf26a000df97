/*
 * Builds and reads flag-delimited frames whose content is address, command, data and a 16-bit
 * check sum. The builders stack up: ReplyContent adds the sum, WrapFrame escapes the content and
 * sets the flags, BuildRequest puts 0xFF in front. TFrameReceiver takes bytes one at a time
 * through Push and keeps its state between calls; FrameContent does the same unescaping on a whole
 * buffer, without checking the sum.
 */
#include "sim/Frame.h"

#include <array>

namespace sim {

namespace {

// Table of the reflected polynomial 0x8408, built once.
std::array<uint16_t, 256> MakeFcsTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t v = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit) {
            v = (v & 1) ? static_cast<uint16_t>((v >> 1) ^ 0x8408) : static_cast<uint16_t>(v >> 1);
        }
        table[i] = v;
    }
    return table;
}

const std::array<uint16_t, 256> kFcsTable = MakeFcsTable();

}  // namespace

// One step of the table-driven CRC: the low byte mixed with the input picks the entry, as the
// reflected form shifts right.
uint16_t FcsUpdate(uint16_t fcs, uint8_t byte) {
    return static_cast<uint16_t>((fcs >> 8) ^ kFcsTable[(fcs ^ byte) & 0xFF]);
}

uint16_t FcsUpdate(uint16_t fcs, std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) fcs = FcsUpdate(fcs, b);
    return fcs;
}

uint16_t FrameFcs(std::span<const uint8_t> content) {
    return static_cast<uint16_t>(FcsUpdate(kFcsInit, content) ^ 0xFFFF);
}

void AppendEscaped(std::vector<uint8_t>& out, uint8_t byte) {
    if (byte == kFlag || byte == kEscape) {
        out.push_back(kEscape);
        out.push_back(static_cast<uint8_t>(byte ^ 0x20));
        return;
    }
    out.push_back(byte);
}

// The sum covers address, command and data and is appended low byte first. Escaping comes later in
// WrapFrame, so the sum is taken over unescaped bytes.
std::vector<uint8_t> ReplyContent(uint8_t address, uint8_t command, std::span<const uint8_t> data) {
    std::vector<uint8_t> content;
    content.reserve(data.size() + 4);
    content.push_back(address);
    content.push_back(command);
    content.insert(content.end(), data.begin(), data.end());
    uint16_t fcs = FrameFcs(content);
    content.push_back(static_cast<uint8_t>(fcs & 0xFF));
    content.push_back(static_cast<uint8_t>(fcs >> 8));
    return content;
}

std::vector<uint8_t> WrapFrame(std::span<const uint8_t> content, bool close) {
    std::vector<uint8_t> out;
    // Worst case: every content byte is escaped into two, plus two flags.
    out.reserve(content.size() * 2 + 2);
    out.push_back(kFlag);
    for (uint8_t b : content) AppendEscaped(out, b);
    if (close) out.push_back(kFlag);
    return out;
}

std::vector<uint8_t> BuildReply(uint8_t address, uint8_t command, std::span<const uint8_t> data) {
    return WrapFrame(ReplyContent(address, command, data));
}

std::vector<uint8_t> BuildRequest(uint8_t address, uint8_t command, std::span<const uint8_t> data) {
    std::vector<uint8_t> wire{0xFF};
    std::vector<uint8_t> frame = BuildReply(address, command, data);
    wire.insert(wire.end(), frame.begin(), frame.end());
    return wire;
}

std::vector<uint8_t> FrameContent(std::span<const uint8_t> wire) {
    std::vector<uint8_t> content;
    bool started = false;
    bool escape = false;
    for (uint8_t b : wire) {
        if (b == kFlag) {
            // A flag ends the frame only once content has come in, so repeated opening flags are
            // skipped.
            if (started && !content.empty()) break;
            started = true;
            continue;
        }
        if (!started) continue;
        if (b == kEscape && !escape) {
            escape = true;
            continue;
        }
        content.push_back(escape ? static_cast<uint8_t>(b ^ 0x20) : b);
        escape = false;
    }
    return content;
}

void TFrameReceiver::Reset() {
    inFrame_ = false;
    escape_ = false;
    content_.clear();
}

TFrameReceiver::TEvent TFrameReceiver::Push(uint8_t byte) {
    if (byte == kFlag) {
        if (inFrame_ && !content_.empty()) return Finish();
        // An opening flag, or another one right after it.
        inFrame_ = true;
        escape_ = false;
        return TEvent::None;
    }
    if (!inFrame_) return TEvent::None;
    if (byte == kEscape && !escape_) {
        escape_ = true;
        return TEvent::None;
    }
    if (escape_) {
        byte ^= 0x20;
        escape_ = false;
    }
    // Reset leaves the receiver outside a frame, so the rest of an overlong frame is dropped up to
    // the next flag.
    if (content_.size() >= kMaxRequestContent) {
        Reset();
        return TEvent::Overflow;
    }
    content_.push_back(byte);
    return TEvent::None;
}

// Push calls this only with content collected, so back() has a byte to read. The swap leaves
// content_ empty for the next frame.
TFrameReceiver::TEvent TFrameReceiver::Finish() {
    std::vector<uint8_t> content;
    content.swap(content_);
    // A closing flag may open the next frame at once, so the stream stays in
    // a frame; what the host sends between frames (its 0xFF lead-in) then
    // arrives as a fragment of its own and is dropped quietly.
    escape_ = false;
    if (content.back() == 0xFF && content.size() <= 2) return TEvent::None;
    if (content.size() < 4) return TEvent::TooShort;
    // Running the sum over the content together with its own check bytes gives a fixed residue
    // when nothing was damaged, so they need not be cut out and compared.
    if (FcsUpdate(kFcsInit, content) != kFcsGoodResidue) return TEvent::BadFcs;
    request_.address = content[0];
    request_.command = content[1];
    // The shortest frame has four bytes, which gives empty data here. request_ is written only for
    // a good frame.
    request_.data.assign(content.begin() + 2, content.end() - 2);
    return TEvent::Frame;
}

}  // namespace sim
