#pragma once
// The reader link's check sums: both reflected (least significant bit
// first), without a final inversion.
#include <cstdint>

namespace access_core {

// The 1-Wire CRC-8 (x^8 + x^5 + x^4 + 1, reflected: 0x8C).
class TCRC8 {
public:
    explicit TCRC8(uint8_t initial = 0) : initial_(initial), value_(initial) {}
    void Reset() { value_ = initial_; }
    void Add(uint8_t byte);
    uint8_t Value() const { return value_; }

private:
    uint8_t initial_;
    uint8_t value_;
};

// CRC-CCITT reflected (0x8408).
class TCRC16 {
public:
    explicit TCRC16(uint16_t initial = 0xFFFF) : initial_(initial), value_(initial) {}
    void Reset() { value_ = initial_; }
    void Add(uint8_t byte);
    uint16_t Value() const { return value_; }

private:
    uint16_t initial_;
    uint16_t value_;
};

}  // namespace access_core
