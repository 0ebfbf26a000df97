#pragma once
// The diagnostics engine: the mode switch every mode change of a channel
// passes through, the step engine of the algorithm files, and the per-channel
// update that turns pressure, flow and the blocks' wave reports into results.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "algo/Algoritm.h"
#include "algo/DiagResults.h"
#include "app/Vocabulary.h"

namespace app { class TVoktSettings; }
namespace stand {
class TChannel;
class TVOKT;
}

namespace algo {

// The stored form of "no mode".
constexpr uint8_t ModeNoneByte = 255;

using TVoktModes = std::array<app::TVoktMode, app::ModeCount>;

// A channel's mode settings: the train's wagon count and its own copy of the
// mode table (the VU-45 form sets the charging, braking and release targets).
struct TSetingsWay {
    TSetingsWay();
    // The row of a mode code (a stored 255 is "no mode").
    const app::TVoktMode& Mode(int code) const;
    app::TVoktMode& Mode(int code);
    double Target(int code) const { return Mode(code).Target; }

    int32_t Wagons = 0;
    TVoktModes Modes;
};

// How long the tail may take to follow a pressure change, by train length
// (four axles a wagon): 65 s below 300 axles, 78 s below 400, then 104 s.
int64_t TailWaitMs(int wagons);
// How close the tail must come to the target, by train length.
double TailTolerance(int wagons);

// The brake-pipe density from a steady flow: seconds for the reference volume
// (reduced in slow release at 1 < pressure < 4.3) to pass at that flow, halves
// to even. A flow of 0 or below gives MaxDensitySeconds.
int32_t DensityEstimate(double pressure, double flow, bool slowRelease);
constexpr int32_t MaxDensitySeconds = 9999;

class TChannelDiagnostic {
public:
    TChannelDiagnostic(int controller, int channel);

    // The next train: results, verdicts and time marks cleared.
    void ResetAll();
    // One step of the density check; true once it has finished.
    bool DensityStep(double pressure, double flow);
    // A wave speed from the time between the two block reports.
    void UpdateSpeed(TSpeed& speed, int64_t deltaMs);
    // Where a brake that applied by itself sits, from the two wave times.
    void LocateBrake(int64_t headTime, int64_t tailTime);
    double Target(int code) const { return Way.Target(code); }

    TDensity DensityBreak;
    TDiagFlags Flags;
    uint8_t Changed = 0;
    TDensity DensityGo;
    TFeeling Feeling;
    TTMP Integrity;
    int32_t ChannelIndex = 0;
    int32_t ControllerIndex = 0;
    uint8_t Mode = ModeNoneByte;
    int64_t ModeStartTick = 0;
    uint8_t PrevMode = ModeNoneByte;
    TChannalAlgoritm Algoritm;
    TSetingsWay Way;
    TStandList FlowHistory;
    TDensityBuff DensityBuff;
    double TailMax = 0;
    double TailStartPress = 0;
    double BrakeRef = -1;
    int64_t IntegrityMark = NoTick;
    int64_t FeelingMark = NoTick;
    int64_t FeelingCalcTick = NoTick;
    uint8_t WaveStage = 0;
    uint8_t TailRecovered = 1;
};

class TDiagnosticInfo {
public:
    TDiagnosticInfo(const app::TVoktSettings* settings, stand::TVOKT* stand);
    ~TDiagnosticInfo();
    TDiagnosticInfo(const TDiagnosticInfo&) = delete;
    TDiagnosticInfo& operator=(const TDiagnosticInfo&) = delete;

    // One fresh record per channel of every controller, in stand order.
    void Bind(stand::TVOKT* stand);
    void SetSettings(const app::TVoktSettings* settings);
    // The system start: bind to the stand and subscribe to its channel
    // updates. Call before any window subscribes, so the windows see this
    // update's results.
    void Register();

    bool SetMode(int mode, int controller, int channel, bool keepCorrection, bool noCorrection);
    // The step engine; true when it moved on to a next step.
    bool RunSteps(int controller, int channel);
    // The per-channel update; returns what RunSteps returned.
    bool ChannelUpdate(int controller, int channel);
    TChannelDiagnostic* FindChannel(int controller, int channel) const;

    std::vector<std::unique_ptr<TChannelDiagnostic>> Channels;
    stand::TVOKT* Stand = nullptr;
    const app::TVoktSettings* Settings = nullptr;

private:
    // The stand's subscriber call: `self` is the engine.
    static bool ChannelUpdateOf(void* self, int controller, int channel);
    // The channel and its record, both or neither.
    bool Lookup(int controller, int channel, stand::TChannel*& ch, TChannelDiagnostic*& d) const;
    bool ConditionHolds(int condition, const TChannelDiagnostic& d, const stand::TChannel& ch,
                        const TStep& step, int64_t now) const;
    void CheckWaves(TChannelDiagnostic& d, stand::TChannel& ch, int64_t now);
    void EstimateDensity(TChannelDiagnostic& d, const stand::TChannel& ch, int64_t now);
    int64_t FlowWindowMs() const;

    stand::TVOKT* subscribedTo_ = nullptr;
};

}  // namespace algo
