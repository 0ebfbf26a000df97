/*
 * Keeps the state of one block: its samples, recent arrivals, battery level, identity and wave
 * arming. AddBlockSample feeds the value filter, the standby tracker and the arrival list in one
 * go, and GoodSamples later counts the fresh arrivals.
 */
#include "stand/Mi.h"

#include <algorithm>
#include <cmath>

#include "app/Vocabulary.h"
#include "platform/Clock.h"

namespace stand {

TMi::TMi() : TReadDevice(ckBlock) {}

void TMi::RecordArrival(uint64_t tick) {
    // The list keeps its length: the oldest tick drops out at the front, and a tick of 0 marks an
    // arrival without a value.
    std::move(Arrivals.begin() + 1, Arrivals.end(), Arrivals.begin());
    Arrivals.back() = tick;
}

void TMi::AddBlockSample(double sampleTime, double x, int64_t waveTime) {
    AddSample(sampleTime, x);
    StendBy.Update(waveTime);
    // The raw value decides, not the converted one: -10 is recorded as empty, while -4.4 rounds to
    // -4 and still counts.
    RecordArrival(std::lround(x) < -4 ? 0 : platform::GetTick64());
}

void TMi::SetBattery(int millivolts) {
    const double v = millivolts / 100.0;
    if (v < 10.5) {
        Battery = -1;
    } else if (v >= 12.8) {
        Battery = 100;
    } else {
        // The argument is in hundredths, so 1150 becomes 11.5 and (11.5 - 10.5) / 2.3 gives 43
        // percent.
        Battery = int(std::lround((v - 10.5) / 2.3 * 100.0));
    }
}

void TMi::SetIdentity(int number, const std::vector<uint8_t>& bytes) {
    Number = -10;
    Identity = "*" + std::to_string(number);
    for (uint8_t b : bytes) Identity += "*" + std::to_string(b);
    LastNumber = uint8_t(number);
    IdentityFresh = true;
}

void TMi::SetNote(std::string_view text) {
    Note = std::string(text);
    RecordArrival(0);
}

int TMi::GoodSamples() const {
    const uint64_t now = platform::GetTick64();
    return int(std::count_if(Arrivals.begin(), Arrivals.end(), [now](uint64_t t) {
        if (t == 0) return false;
        const uint64_t age = now >= t ? now - t : t - now;
        // Whole seconds are compared: an age of 9999 ms counts, 10000 ms does not.
        return age / 1000 < 10;
    }));
}

void TMi::ArmWave(bool on) {
    WaveArmed = on;
    if (on) WaveArmTime = platform::GetTick64();
}

bool TMi::WaveStillArmed() {
    // The caller gets the state from before the expiry check, so the first call past the limit
    // still returns true.
    const bool was = WaveArmed;
    if (WaveArmed && int64_t(platform::GetTick64() - WaveArmTime) > int64_t(WaveArmLimitMs))
        WaveArmed = false;
    return was;
}

std::optional<long long> TMi::IdentityValue(int first, int last) const {
    return app::HexFieldsValue(Identity, first, last);
}

bool TMi::ReadSettings(const platform::TIniFile& ini, std::string_view section,
                       std::string_view prefix) {
    // The shared section is read first so that a window size in the block's own section overrides
    // it.
    TReadDevice::ReadSettings(ini, MiSettingSection, prefix);
    return TReadDevice::ReadSettings(ini, section, prefix);
}

bool TMi::WriteSettings(platform::TIniFile& ini, std::string_view, std::string_view prefix) const {
    return TReadDevice::WriteSettings(ini, MiSettingSection, prefix);
}

}  // namespace stand
