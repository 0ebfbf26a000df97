/*
 * Two bitwise checksums fold in their bytes lowest bit first, so the value depends on the order of
 * the Add calls.
 */
#include "access/Crc.h"

namespace access_core {

void TCRC8::Add(uint8_t byte) {
    value_ ^= byte;
    for (int i = 0; i < 8; ++i)
        value_ = (value_ & 1) ? uint8_t((value_ >> 1) ^ 0x8C) : uint8_t(value_ >> 1);
}

void TCRC16::Add(uint8_t byte) {
    value_ ^= byte;
    for (int i = 0; i < 8; ++i)
        value_ = (value_ & 1) ? uint16_t((value_ >> 1) ^ 0x8408) : uint16_t(value_ >> 1);
}

}  // namespace access_core
