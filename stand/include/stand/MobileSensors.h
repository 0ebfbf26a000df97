#pragma once
// The two portable blocks of a channel and the state of their binding to the
// train, which the radio thread moves along.
#include <atomic>
#include <cstdint>

#include "stand/Mi.h"

namespace stand {

enum TBlockState : uint8_t {
    bsNone = 0,
    bsBound = 1,
    bsBindRequested = 2,
    bsReleaseRequested = 3,
};

class TMobileSensors {
public:
    // Block 0 is the head, 1 the tail (numbers taken modulo 128); none else.
    TMi* Block(int number);
    const TMi* Block(int number) const;
    void AssignBlocks();   // ask for binding unless bound
    void ReleaseBlocks();  // ask for release unless unbound

    TMi Head;
    TMi Tail;
    std::atomic<uint8_t> BlockState{bsNone};
};

}  // namespace stand
