#pragma once
// What the certificate form says while a train is tested: the conditions
// that must repeat before they are reported, how often the information
// panel may open by itself, the texts of the supply, sensitive-brake,
// battery and signal messages, and the target pressures taken from the
// combos. No window here: the form shows what these decide.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace desk {

// A condition reported once it held on `limit` updates in a row; then the
// count starts again.
class TRepeatCount {
public:
    TRepeatCount() = default;
    explicit TRepeatCount(int limit) : limit_(limit) {}
    bool Hit(bool condition);
    void Reset() { count_ = 0; }

private:
    int limit_ = 10;
    int count_ = 0;
};

// Whether a block's link-status text reports a fault. The radio client's
// own news of a connection made or closed arrives the same way, stays as
// the block's text while the link is well, and is no error.
bool BlockErrorText(const std::string& note);

// Conditions that open the information panel by themselves.
enum TInfoCondition {
    icChannelError,
    icSupply,
    icBlockError,
    icLinkLoss,
    icOther,
};

// The panel opens by itself at most once a minute per condition; the
// conditions without a limit always open it.
class TInfoThrottle {
public:
    bool Allow(TInfoCondition condition, int64_t nowMs);
    void Reset() { last_.clear(); }
    static constexpr int64_t IntervalMs = 60000;

private:
    std::map<int, int64_t> last_;
};

// The supply line must stay 0.3 above the charging target; the text when it
// does not (pressures in atmospheres, `feed` -10 without a reading).
bool SupplyLow(double feed, double chargeTarget);
std::string SupplyText(double feed, int unit);

// The memo text of a sensitive-brake finding (result bits of the
// diagnostics); `headSync`/`tailSync` tell whether the blocks were in step.
std::string FeelingText(int wagon, int result, bool headSync, bool tailSync);

// Brake-wave speed line: "Скорость ТВ от головы к хвосту - ..." (down) or
// from the tail (up), then the count.
std::string WaveSpeedText(bool down, double speed, int count);

// Battery level smoothing: the first value as it is, then 0.9 × shown +
// 0.1 × new, rounded; shown only when lower, or higher by more than 5.
int SmoothBattery(int shown, int level);
// The warning band (15, 10, 5) a level falls in that was not given yet;
// `given` remembers the bands already told.
std::optional<int> BatteryWarning(int level, std::vector<int>& given);
std::string BatteryText(const std::string& blockName, int band);
// Glyph index 0 ... 4 of the battery picture for the level (-1: N/A).
int BatteryGlyph(int level);
std::string BatteryHint(bool head, int level);
// The battery button always shows the glyph; the level ("87%") goes beside
// it only when the button is wide enough for both and its margins.
bool BatteryTextFits(int buttonWidth, int glyphWidth, int textWidth);

// A block's brake-wave reset button. A press asks for the wave the button
// shows to be forgotten at the block's next update. A press that reaches
// the block only after its wave went, or after a newer wave came, must not
// wipe that newer one: it is a registration the operator has not seen yet
// (a braking's head wave lost that way was never measured).
class TWaveButton {
public:
    struct TStep {
        bool Reset = false;       // tell the block to forget its wave
        bool Shown = false;       // the button shows
        bool Registered = false;  // a wave the button did not show before
    };
    // The block's wave time at an update (-1: none).
    TStep Update(int64_t waveTime);
    void Press() { asked_ = shown_; }
    void Clear() { shown_ = asked_ = -1; }

private:
    int64_t shown_ = -1;  // the wave the button shows
    int64_t asked_ = -1;  // the wave a press asked to forget
};

// Hint of a signal indicator.
std::string SignalHint(bool head, int sync, int64_t sinceChartStartMs);

// edDelta as seconds: an integer, 3 when it is not one.
int DeltaSeconds(const std::string& text);
// Minutes since the chart start of a block reading: its own time when it
// lies between the start and now (ms), else now; plus delta seconds.
double BlockSampleMinutes(int64_t readingMs, int64_t chartStartMs, int64_t nowMs, int deltaSeconds);

// The tail-pressure notice: in charging or release, within the norm, more
// than 10 s into the mode, with more than two recent readings of the tail.
struct TTailNoticeInput {
    int Mode = -1;
    bool TailOk = false;
    int64_t SinceModeStartMs = 0;
    int TailReadings = 0;
    bool RadioUse = false;
    bool Given = false;
};
bool TailNoticeDue(const TTailNoticeInput& in);
// Modes in which a tail outside the norm shows red.
bool TailWatched(int mode);

// The per-mode targets (atmospheres) from the charging pressure p and the
// brake step s (negative: not given).
struct TTargetOffsets {
    double Charge = 0;   // accelerated charging
    double Release = 0;  // accelerated release
    double Third = 0;    // charging after the sensitive-brake search
};
std::vector<std::pair<int, double>> ModeTargets(double p, double s, const TTargetOffsets& offsets);

extern const char* const TailNoticeText;
extern const char* const IntegrityFailLines[3];

}  // namespace desk
