/*
 * Counts status bytes, and as missing those whose address bit is clear or outside 1 to 8.
 */
#include "stand/RashTest.h"

namespace stand {

void TRashTest::Count(int statusByte, int address) {
    ++Total;
    const bool hasBit = address >= 1 && address <= 8 && (statusByte & (1 << (address - 1))) != 0;
    if (!hasBit) ++Missing;
}

}  // namespace stand
