#include "Frame.h"

#include "hdlc.h"

#include <array>

namespace hdlc {

namespace {

// Reflected CRC-CCITT (polynomial 0x8408), one entry per low byte.
constexpr std::array<uint16_t, 256> MakeTable() {
    std::array<uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t v = static_cast<uint16_t>(i);
        for (int bit = 0; bit < 8; ++bit)
            v = (v & 1) ? static_cast<uint16_t>((v >> 1) ^ 0x8408) : static_cast<uint16_t>(v >> 1);
        table[i] = v;
    }
    return table;
}

constexpr std::array<uint16_t, 256> kTable = MakeTable();

void PutEscaped(uint8_t byte, std::vector<uint8_t>& out) {
    if (byte == kFlag || byte == kEscape) {
        out.push_back(kEscape);
        out.push_back(static_cast<uint8_t>(byte ^ 0x20));
        return;
    }
    out.push_back(byte);
}

}  // namespace

uint16_t CrcUpdate(uint16_t crc, uint8_t byte) {
    return static_cast<uint16_t>((crc >> 8) ^ kTable[(crc ^ byte) & 0xFF]);
}

uint16_t Crc(const uint8_t* bytes, size_t count, uint16_t crc) {
    for (size_t i = 0; i < count; ++i)
        crc = CrcUpdate(crc, bytes[i]);
    return crc;
}

void BuildFrame(uint8_t address, uint8_t command, const uint8_t* data, size_t length, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(MaxFrameSize(length));
    out.push_back(kLeadIn);
    out.push_back(kFlag);
    uint16_t crc = CrcUpdate(CrcUpdate(kCrcStart, address), command);
    PutEscaped(address, out);
    PutEscaped(command, out);
    for (size_t i = 0; i < length; ++i) {
        crc = CrcUpdate(crc, data[i]);
        PutEscaped(data[i], out);
    }
    const uint16_t fcs = crc ^ 0xFFFF;
    PutEscaped(static_cast<uint8_t>(fcs & 0xFF), out);
    PutEscaped(static_cast<uint8_t>(fcs >> 8), out);
    out.push_back(kFlag);
}

void TReceiver::Reset() {
    count_ = 0;
    seen_ = 0;
    started_ = false;
    escape_ = false;
}

TReceiver::TState TReceiver::Put(uint8_t byte) {
    ++seen_;
    if (byte == kFlag && started_ && count_ > 1)
        return TState::Complete;
    if (byte == kFlag && !started_) {
        started_ = true;
        count_ = 0;
    } else if (byte == kEscape && started_) {
        escape_ = true;
    } else if (started_ && byte != kFlag) {
        if (escape_)
            byte ^= 0x20;
        escape_ = false;
        buffer_[count_++] = byte;
    }
    // A full buffer ends the frame; so does a stream that could not hold a
    // frame even if every byte were escaped, or it would never end.
    if (count_ >= capacity_ || seen_ >= 2 * capacity_ + 4)
        return TState::Overflow;
    return TState::Receiving;
}

TReply DecodeReply(const uint8_t* content, size_t count, int mode, uint8_t address, uint8_t command) {
    if (mode != 2 && Crc(content, count) != kGoodResidue)
        return {HDLC_ERRORCRC, 0, 0};
    if (count < 1 || content[0] != address)
        return {HDLC_ERR, 0, 0};
    if (mode == 0 && (count < 2 || content[1] != command))
        return {HDLC_ERR, 0, 0};
    // Content around the data: address, command and FCS in mode 0; address
    // and FCS in mode 1; the address alone in mode 2.
    const size_t overhead = mode == 0 ? 4 : mode == 1 ? 3 : 1;
    const size_t offset = mode == 0 ? 2 : 1;
    if (count <= overhead)
        return {HDLC_OK, 0, 0};
    return {HDLC_DATA, offset, count - overhead};
}

}  // namespace hdlc
