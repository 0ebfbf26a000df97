#pragma once
// Status-bit statistics of a channel: how often its bit in the controller's
// status byte was clear.
#include <cstdint>

namespace stand {

class TRashTest {
public:
    void Reset() { Total = 0; Missing = 0; }
    // Bit (address - 1) of the status byte belongs to the channel; addresses
    // outside 1..8 have no bit and always count as missing.
    void Count(int statusByte, int address);

    int Total = 0;
    int Missing = 0;
};

}  // namespace stand
