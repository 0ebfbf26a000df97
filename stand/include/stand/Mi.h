#pragma once
// A portable pressure block fixed to the head or tail of a train: its reading
// device, battery, identity, link-status text, brake-wave report and
// buffered pressure curve.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "stand/MiValues.h"
#include "stand/ReadDevice.h"
#include "stand/StendBy.h"

namespace stand {

// The section with the reading defaults of every block.
constexpr std::string_view MiSettingSection = "MiSetting";
// Block address meaning "no block".
constexpr uint8_t NoBlockAddress = 255;
// How long a valve command stays armed.
constexpr uint64_t WaveArmLimitMs = 60000;

class TMi : public TReadDevice {
public:
    TMi();

    // A reading from the radio server, its time stamp and the block's
    // brake-wave time (-1 = none).
    void AddBlockSample(double sampleTime, double x, int64_t waveTime);
    // Millivolts to percent: -1 below 10.5 V, 100 from 12.8 V.
    void SetBattery(int millivolts);
    // Queues a transparent command: its number and data bytes.
    void SetIdentity(int number, const std::vector<uint8_t>& bytes);
    // The link-status text; counts as an arrival without a value.
    void SetNote(std::string_view text);
    // Samples that arrived less than 10 whole seconds ago, 0 ... 10.
    int GoodSamples() const;
    void ArmWave(bool on);
    // Disarms after WaveArmLimitMs; the armed state before this check.
    bool WaveStillArmed();
    void ResetStandBy() { StendBy.Force(); }
    std::optional<long long> IdentityValue(int first, int last) const;

    // Defaults from "MiSetting", then the block's own section.
    bool ReadSettings(const platform::TIniFile& ini, std::string_view section,
                      std::string_view prefix) override;
    // Blocks share their settings: everything goes to "MiSetting".
    bool WriteSettings(platform::TIniFile& ini, std::string_view section,
                       std::string_view prefix) const override;

    // Ticks of the last ten arrivals, oldest first; 0 for one without a value.
    std::array<uint64_t, 10> Arrivals{};
    int Number = -10;
    std::string Identity;
    bool IdentityFresh = false;
    uint8_t LastNumber = 0;
    std::string Note;
    int Battery = -1;     // percent, -1 below range
    int64_t Extra = 0;
    uint8_t Flag = 1;     // code of the last radio command sent to the block
    TStendBy StendBy;
    uint8_t Address = NoBlockAddress;
    std::vector<std::string> Texts;
    uint64_t LastNotify = 0;
    uint64_t NotifyCost = 0;
    TMiValues Curve;
    bool WaveArmed = false;
    uint64_t WaveArmTime = 0;

private:
    void RecordArrival(uint64_t tick);
};

}  // namespace stand
