#pragma once
// The air side of one channel and of one controller's feed line, stepped by
// explicit time so that a scenario can run a minute of stand time in a few
// microseconds, and a live simulator can step it by the wall clock.
#include <cstdint>
#include <random>

namespace sim {

// The brake pipe behind one channel. The regulator moves the pressure toward
// its set-point at the commanded rise or fall rate (atm/s) and never above the
// feed line. The flow meter sees the leak, which grows with the pressure, plus
// the air the regulator pushes in while it raises the pressure.
class TBrakePipe {
public:
    struct TParams {
        double leakPerAtm = 40.0;     // leak flow per atmosphere of pipe pressure
        double chargePerRate = 800.0; // extra flow per atm/s of rise while charging
    };

    TBrakePipe() = default;
    explicit TBrakePipe(const TParams& params) : params_(params) {}

    void SetSetpoints(double target, double riseRate, double fallRate);
    void SetPressure(double atm) { pressure_ = atm < 0 ? 0 : atm; }
    void SetLeak(double perAtm) { params_.leakPerAtm = perAtm < 0 ? 0 : perAtm; }

    // Moves the model on by `ms` milliseconds with the feed line at `feedAtm`.
    void Step(uint64_t ms, double feedAtm);

    double Pressure() const { return pressure_; }
    double Flow() const;
    bool Charging() const { return charging_; }
    double Target() const { return target_; }
    double RiseRate() const { return riseRate_; }
    double FallRate() const { return fallRate_; }
    const TParams& Params() const { return params_; }

private:
    TParams params_;
    double pressure_ = 0.0;
    double target_ = 0.0;
    double riseRate_ = 0.0;
    double fallRate_ = 0.0;
    bool charging_ = false;
};

// The feed line of one controller: about 7.75 atm, swinging slowly by
// 0.2 atm with a little noise on top, so it stays within 7.5 ... 8 atm.
class TFeedLine {
public:
    explicit TFeedLine(uint32_t seed = 1) : random_(seed) {}

    void Step(uint64_t nowMs);
    double Pressure() const { return pressure_; }
    // Moves the middle of the swing (service tests of a low feed line).
    void SetBase(double atm) { base_ = atm; }
    double Base() const { return base_; }

private:
    std::minstd_rand random_;
    double base_ = 7.75;
    double pressure_ = 7.75;
};

}  // namespace sim
