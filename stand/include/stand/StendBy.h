#pragma once
// The brake-wave report of a portable block: the wave time the block last
// reported and whether the operator's acknowledgement of it has aged enough
// for the block to be told to forget it.
#include <cstdint>

namespace stand {

class TStendBy {
public:
    void Reset();
    // A wave time from a block sample; -1 means the block has none.
    void Update(int64_t waveTime);
    void SetArmed(bool on);
    // The service terminal's reset: ask the block to forget at once.
    void Force();
    bool IsStandBy() const;
    bool ChangedLongerThan(int64_t limitMs) const;

    bool Armed = false;        // the report was acknowledged
    uint64_t ChangeTime = 0;   // tick of the last new wave time, 0 = none
    bool Forced = false;
    int64_t WaveTime = -1;     // -1 = none
    int64_t ForcedWave = -1;   // the wave a forced reset is forgetting
    uint64_t ArmTime = 0;
};

// How long an acknowledged report stays before the block is reset.
constexpr uint64_t StandByDelayMs = 15000;

}  // namespace stand
