#pragma once
// What the diagnostics find on a channel: densities, brake-wave speeds,
// sensitive-brake positions, the integrity sign, verdicts, and the short flow
// history the surge checks compare against. The VU-45 form reads these after
// each update and clears their Fresh marks.
#include <cstdint>
#include <string>
#include <vector>

namespace algo {

// An unset time mark.
constexpr int64_t NoTick = -1;

struct TDensityValue {
    int64_t Tick = 0;
    int32_t Seconds = -1;
};

// Density results of one position; the newest value is the result.
struct TDensity {
    void Add(int32_t seconds);
    void Clear();
    bool Empty() const { return Values.empty(); }

    std::vector<TDensityValue> Values;
    uint8_t Fresh = 0;
};

// The accumulator of a density check: the air that went into the pipe since
// the check began, against the reference volume.
struct TDensityBuff {
    void Reset();

    int32_t Seconds = 0;
    uint8_t Done = 0;
    double Volume = 0;
    int64_t StartTick = 0;
    int64_t LastTick = 0;
    // A flow reading was lost during the check: it ended without a result.
    uint8_t FlowLost = 0;
};

// A brake-wave speed, the running mean of the accepted measurements.
struct TSpeed {
    void Reset() { *this = TSpeed{}; }
    bool Known() const { return Count > 0; }

    double Speed = 0;  // m/s
    int32_t Count = 0;
    uint8_t Fresh = 0;
};

// Result bits of a sensitive-brake position.
enum TFeelingResult : int32_t {
    frComputed = 1,         // from both measured speeds
    frDownEstimated = 2,    // head-to-tail speed taken from the other one
    frUpEstimated = 4,      // tail-to-head speed taken from the other one
    frNoWagons = 32,        // the train's wagon count was not given
};

struct TFeelingValue {
    int64_t Tick = 0;
    int32_t Wagon = 0;
    int32_t Result = 0;
};

struct TFeeling {
    void Clear();

    std::vector<TFeelingValue> Values;
    TSpeed WaveUp;    // tail to head, measured in the integrity check
    TSpeed WaveDown;  // head to tail, measured in braking
    uint8_t Fresh = 0;
};

// The brake-pipe integrity sign.
struct TTMP {
    void Set();
    void Clear() { *this = TTMP{}; }

    int64_t Tick = 0;
    uint8_t IsSet = 0;
    uint8_t Fresh = 0;
};

enum TVerdictCode : int32_t {
    vcNarrowing = 21,
    vcSelfBraking = 22,
    vcSelfRelease = 23,
    vcEndCockClosed = 24,
    vcEndCockClosed2 = 25,
    vcIntensiveLeak = 26,
    vcSlowRelease = 27,
};

// The operator text of a verdict code; empty for codes without one.
std::string VerdictText(int32_t code);

struct TDiagFlag {
    int32_t Code = 20;
    int64_t Tick = 0;
    std::string Text;
};

struct TDiagFlags {
    void RaiseFlag(int32_t code, const std::string& text);
    // Tick of the newest verdict of that code, 0 when there is none.
    int64_t LastTick(int32_t code) const;
    // More than ms have passed since the newest verdict of that code.
    bool QuietFor(int32_t code, int64_t ms) const;
    void Clear();

    std::vector<TDiagFlag> Items;
    uint8_t Fresh = 0;
};

struct TStandSample {
    double Tick = 0;
    double Value = 0;
};

// Recent flow samples, about one a second, pruned to one window of age.
class TStandList {
public:
    // Appends (now, value) when value >= 0 and the newest sample is more than
    // 900 ms old (or the list is empty, or window <= 0); then drops samples
    // older than the window except the one nearest to the window's age.
    bool AddSample(int64_t windowMs, double value);
    // The sample whose age is nearest to windowMs (the later one on a tie);
    // -1 for an empty list.
    int Nearest(int64_t windowMs) const;
    // value exceeds the sample nearest to windowMs of age by more than threshold.
    bool RoseBy(double threshold, int64_t windowMs, double value) const;
    void Clear() { Samples.clear(); }

    std::vector<TStandSample> Samples;  // oldest first
};

// Without a window nothing is pruned; this keeps such a list from growing
// without end (a quarter of an hour of samples).
constexpr size_t MaxStandSamples = 1000;

}  // namespace algo
