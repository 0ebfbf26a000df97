/*
 * Looks up the head or tail block and records requests to bind or release them.
 */
#include "stand/MobileSensors.h"

namespace stand {

TMi* TMobileSensors::Block(int number) {
    return const_cast<TMi*>(static_cast<const TMobileSensors*>(this)->Block(number));
}

const TMi* TMobileSensors::Block(int number) const {
    // Numbers repeat every 128, so 128 is Head and 129 is Tail.
    switch (number % 128) {
    case 0: return &Head;
    case 1: return &Tail;
    default: return nullptr;
    }
}

void TMobileSensors::AssignBlocks() {
    if (BlockState != bsBound) BlockState = bsBindRequested;
}

void TMobileSensors::ReleaseBlocks() {
    if (BlockState != bsNone) BlockState = bsReleaseRequested;
}

}  // namespace stand
