/*
 * Converts reader frames to and from text: a colon, hexadecimal address, command, length and data,
 * then a semicolon. The receiver takes one byte at a time and parses at the semicolon. After Done
 * or Failed it ignores further bytes until Reset.
 */
#include "access/WakeText.h"

#include <cstdio>

namespace access_core {

namespace {

// A piece that is not hexadecimal counts as 0, as the reader's peers expect.
unsigned HexPiece(const std::string& text, size_t pos, size_t len) {
    if (pos + len > text.size())
        return 0;
    unsigned value = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        const char c = text[i];
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = unsigned(c - '0');
        else if (c >= 'A' && c <= 'F')
            digit = unsigned(c - 'A' + 10);
        else
            return 0;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

std::string EncodeTextFrame(const TWakeFrame& frame) {
    // The head needs 11 characters and the closing zero. Address 1, command 2 and no data give
    // ":0001020000;".
    char head[16];
    std::snprintf(head, sizeof head, ":%04X%02X%04X", unsigned(frame.Address), unsigned(frame.Command),
                  unsigned(frame.Data.size() & 0xFFFF));
    std::string out = head;
    for (uint8_t b : frame.Data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(b));
        out += hex;
    }
    out += ';';
    return out;
}

TTextFrameReceiver::TTextFrameReceiver(int capacity) : capacity_(capacity) {}

void TTextFrameReceiver::Reset() {
    state_ = AwaitStart;
    text_.clear();
    frame_ = TWakeFrame{};
}

TTextFrameReceiver::TState TTextFrameReceiver::Feed(uint8_t byte) {
    if (state_ == AwaitStart) {
        // The very first byte must be the colon; noise before it fails the frame and is not
        // skipped.
        state_ = byte == ':' ? Collecting : Failed;
        return state_;
    }
    if (state_ != Collecting)
        return state_;
    if (byte == ';') {
        Parse();
        return state_;
    }
    // The longest reply the capacity allows; anything longer is refused
    // before it can grow without bound.
    if (text_.size() >= size_t(10 + 2 * capacity_)) {
        // The limit is ten header digits plus two for each data byte; the colon is not stored.
        state_ = Failed;
        return state_;
    }
    // Letters are raised to capitals because HexPiece accepts no others.
    text_ += char(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
    return state_;
}

void TTextFrameReceiver::Timeout() {
    // A frame already complete stays Done, so a late timeout cannot spoil it.
    if (state_ == AwaitStart || state_ == Collecting)
        state_ = Failed;
}

void TTextFrameReceiver::Parse() {
    frame_.Address = uint16_t(HexPiece(text_, 0, 4));
    frame_.Command = uint8_t(HexPiece(text_, 4, 2));
    const unsigned length = HexPiece(text_, 6, 4);
    // The length comes from the wire, so it is checked before the buffer is sized by it.
    if (length > unsigned(capacity_)) {
        state_ = Failed;
        return;
    }
    frame_.Data.assign(length, 0);
    for (unsigned i = 0; i < length; ++i)
        frame_.Data[i] = uint8_t(HexPiece(text_, 10 + 2 * i, 2));
    state_ = Done;
}

}  // namespace access_core
