#pragma once
// The calibration run of one channel's brake-pipe pressure reading: the
// regulator is walked through a few set-points, the reading is averaged once
// pressure and flow have settled, and a straight line mapping the reading to
// the commanded pressure becomes the reading's correction curve.
//
// The run is a state machine fed by the channel's updates and a clock; it
// never waits by itself, so the caller (a window, ovitctl, a test) decides
// how time passes.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "curves/Curves.h"

namespace platform { class TIniFile; }
namespace stand { class TChannel; struct TTargetRequest; }

namespace service {

struct TCalibrationChoice {
    bool Load = true;      // "зарядное давление"
    bool Braking = false;  // "ступень торможения"
    bool Blow = true;      // "продувка"
    bool ZeroAtEnd = true; // the closing "0(не калибруется)"
    int FlowThreshold = 200;
};

// 0 first, then the targets of the ticked modes from the mode table.
std::vector<double> CalibrationTargets(const TCalibrationChoice& choice);

// The section of config.ini that holds a channel's keys, as the stand reads it.
std::string ChannelSection(int controller, int channel);
// The prefix under which the channel reads its pressure reading at start.
inline constexpr const char* PressurePrefix = "Krt_";

constexpr uint64_t StateLimitMs = 30000;  // a state lasting longer fails the run
constexpr uint64_t SettleMs = 5000;

class TCalibration {
public:
    using SetTargetFn = std::function<void(const stand::TTargetRequest&)>;

    // setTarget defaults to the channel's own SetTarget; the program routes it
    // through the stand so the polling thread sees it consistently.
    explicit TCalibration(stand::TChannel& channel, SetTargetFn setTarget = {});

    // Switches the reading's correction and the set-point correction off and
    // starts at the first target.
    void Start(const TCalibrationChoice& choice, uint64_t now);
    // One update of the channel: pressure uncorrected, flow as read.
    void Update(double pressure, double flow, uint64_t now);
    // The channel's own last readings.
    void OnChannelUpdate(uint64_t now);
    // Ends the run and brings the regulator down to 0.
    void Stop();

    bool Running() const { return PointIndex >= 0; }
    // Result of the last run: true once a curve is installed and not yet saved.
    bool Unsaved() const { return !Saved; }
    // Empty while nothing went wrong; otherwise the operator's text.
    const std::string& Error() const { return error_; }
    const curves::TPoints& Points() const { return points_; }
    const std::vector<double>& Targets() const { return targets_; }

    int OverallPercent() const;
    int StatePercent(uint64_t now) const;

    // Writes the reading's curve and calibration where the channel reads them
    // at start (its own section, prefix "Krt_"). False with Error() set when
    // the file cannot be written.
    bool Save(platform::TIniFile& ini, int controller, int channel);
    void LoadSaved(const platform::TIniFile& ini, int controller, int channel);

    int PointIndex = -1;
    int CalState = 0;

private:
    void Fail(const std::string& text);
    void Fit();
    void Command(double target);
    bool Step(double pressure, double flow, uint64_t now);

    stand::TChannel& channel_;
    SetTargetFn setTarget_;
    TCalibrationChoice choice_;
    std::vector<double> targets_;
    curves::TPoints points_;
    uint64_t stateStart_ = 0;    // settling timer, restarted by flow
    uint64_t stateEntered_ = 0;  // the 30 s limit of a state
    uint64_t waitLimit_ = 0;
    double sum_ = 0;
    int count_ = 0;
    bool Saved = true;
    std::string error_;
};

}  // namespace service
