#pragma once
// The byte-level frame of the controller link: escaping, the 16-bit frame
// check sequence and the byte-by-byte receiver. No I/O here, so all of it
// is tested from tables.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace hdlc {

// The library's version, as hdlcVersion reports it.
constexpr int kVersion = 43;

constexpr uint8_t kFlag = 0x7E;
constexpr uint8_t kEscape = 0x7D;
constexpr uint8_t kLeadIn = 0xFF;
constexpr size_t kMaxTxData = 9990;
constexpr size_t kRxSize = 40000;
// The residue the check sequence leaves over a good frame's content and FCS.
constexpr uint16_t kGoodResidue = 0xF0B8;
constexpr uint16_t kCrcStart = 0xFFFF;

uint16_t CrcUpdate(uint16_t crc, uint8_t byte);
uint16_t Crc(const uint8_t* bytes, size_t count, uint16_t crc = kCrcStart);

// The request frame: lead-in, flag, escaped address, command, data and FCS
// (low byte first), closing flag. `out` is cleared first.
void BuildFrame(uint8_t address, uint8_t command, const uint8_t* data, size_t length, std::vector<uint8_t>& out);

// The worst-case frame size for `length` data bytes (every escapable byte doubled).
constexpr size_t MaxFrameSize(size_t length) { return 2 * (2 + length + 2) + 4; }

// Receives one response frame a byte at a time. Bytes before the opening
// flag are skipped, a flag right after the opening one does not end the
// frame, and the content is stored unescaped.
class TReceiver {
public:
    enum class TState { Receiving, Complete, Overflow };

    explicit TReceiver(uint8_t* buffer, size_t capacity = kRxSize) : buffer_(buffer), capacity_(capacity) {}

    void Reset();
    // Takes one byte off the line; Overflow once the buffer is full without
    // a closing flag, or once more bytes have passed than the largest escaped
    // frame could take (a device streaming noise or flags).
    TState Put(uint8_t byte);

    size_t Count() const { return count_; }
    const uint8_t* Data() const { return buffer_; }

private:
    uint8_t* buffer_;
    size_t capacity_;
    size_t count_ = 0;
    size_t seen_ = 0;
    bool started_ = false;
    bool escape_ = false;
};

// What a complete frame's content means under a reply mode.
struct TReply {
    int Result;          // HDLC_DATA, HDLC_OK, HDLC_ERR or HDLC_ERRORCRC
    size_t DataOffset;   // where the data start within the content
    size_t DataCount;
};

// Checks a received content of `count` bytes against the request's address
// and command: mode 0 address, command, data, FCS; mode 1 address, data,
// FCS; mode 2 address, data without a check sequence.
TReply DecodeReply(const uint8_t* content, size_t count, int mode, uint8_t address, uint8_t command);

}  // namespace hdlc
