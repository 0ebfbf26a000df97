#include "stand/StendBy.h"

#include "platform/Clock.h"

namespace stand {

void TStendBy::Reset() {
    Armed = false;
    Forced = false;
    ChangeTime = 0;
    WaveTime = -1;
}

void TStendBy::Update(int64_t waveTime) {
    if (waveTime == -1) {
        Reset();
        return;
    }
    if (waveTime == WaveTime) return;
    // A reading sent before the block was told to forget still carries
    // the wave: it must not undo the reset the operator asked for.
    if (Forced && waveTime == ForcedWave) return;
    WaveTime = waveTime;
    ChangeTime = platform::GetTick64();
    SetArmed(false);
    Forced = false;
}

void TStendBy::SetArmed(bool on) {
    if (on && !Armed) {
        ChangeTime = 0;
        ArmTime = platform::GetTick64();
    }
    Armed = on;
}

void TStendBy::Force() {
    ForcedWave = WaveTime;
    Armed = true;
    WaveTime = -1;
    Forced = true;
}

bool TStendBy::IsStandBy() const {
    if (!Armed) return false;
    if (Forced) return true;
    if (WaveTime < 0) return false;
    return int64_t(platform::GetTick64() - ArmTime) > int64_t(StandByDelayMs);
}

bool TStendBy::ChangedLongerThan(int64_t limitMs) const {
    if (ChangeTime == 0) return false;
    const int64_t age = int64_t(platform::GetTick64() - ChangeTime);
    return (age < 0 ? -age : age) > limitMs;
}

}  // namespace stand
