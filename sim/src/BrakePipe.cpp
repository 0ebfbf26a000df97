/*
 * Ramps a channel's pressure in straight lines toward its set-point and derives the flow reading
 * from it; the feed line's pressure swings slowly around a base value with a little noise on top.
 */
#include "sim/BrakePipe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {

constexpr double kFeedSwing = 0.2;
constexpr double kFeedNoise = 0.03;
constexpr double kFeedPeriodMs = 120000.0;

}  // namespace

void TBrakePipe::SetSetpoints(double target, double riseRate, double fallRate) {
    target_ = std::max(0.0, target);
    riseRate_ = std::max(0.0, riseRate);
    fallRate_ = std::max(0.0, fallRate);
}

void TBrakePipe::Step(uint64_t ms, double feedAtm) {
    double seconds = ms / 1000.0;
    // The feed caps the goal, so a feed that sags below the pipe pulls the pressure down at the
    // fall rate even though the target has not changed.
    double goal = std::min(target_, feedAtm);
    charging_ = false;
    if (pressure_ < goal) {
        pressure_ = std::min(goal, pressure_ + riseRate_ * seconds);
        // A step that reaches the goal already ends charging, so Flow() drops back to the leak
        // part.
        charging_ = pressure_ < goal && riseRate_ > 0;
    } else if (pressure_ > goal) {
        pressure_ = std::max(goal, pressure_ - fallRate_ * seconds);
    }
}

double TBrakePipe::Flow() const {
    double flow = params_.leakPerAtm * pressure_;
    if (charging_) flow += params_.chargePerRate * riseRate_;
    return 150.0 + flow;
}

void TFeedLine::Step(uint64_t nowMs) {
    std::uniform_real_distribution<double> noise(-kFeedNoise, kFeedNoise);
    double phase = 2.0 * std::numbers::pi * std::fmod(static_cast<double>(nowMs), kFeedPeriodMs) /
                   kFeedPeriodMs;
    pressure_ = base_ + kFeedSwing * std::sin(phase) + noise(random_);
}

}  // namespace sim
