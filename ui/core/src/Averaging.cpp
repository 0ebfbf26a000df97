/*
 * Sums the finite samples of one controller and channel between Start and the end of the
 * averaging. Check ends it only when polled, and Stop leaves the sum and count, so the result
 * stays readable until the next Start.
 */
#include "dialogcore/Averaging.h"

#include "app/Vocabulary.h"

#include <algorithm>
#include <cmath>

namespace dialogcore {

void TPressureAverage::Start(double seconds, int controller, int channel, uint64_t now)
{
    start_ = now;
    duration_ = seconds > 0 ? uint64_t(std::llround(seconds * 1000)) : 0;
    controller_ = controller;
    channel_ = channel;
    sum_ = 0;
    count_ = 0;
    running_ = true;
}

bool TPressureAverage::Add(int controller, int channel, double value)
{
    if (!running_ || controller != controller_ || channel != channel_ || !std::isfinite(value))
        return false;
    sum_ += value;
    ++count_;
    return true;
}

int TPressureAverage::Progress(uint64_t now) const
{
    if (duration_ == 0)
        return 100;
    const uint64_t elapsed = now > start_ ? now - start_ : 0;
    // Adding half the duration rounds to the nearest percent: 2000 ms of 3000 give (200000 + 1500)
    // / 3000 = 67.
    return int(std::min<uint64_t>(100, (elapsed * 100 + duration_ / 2) / duration_));
}

bool TPressureAverage::Check(uint64_t now)
{
    if (!running_)
        return false;
    const uint64_t elapsed = now > start_ ? now - start_ : 0;
    if (elapsed <= duration_)
        return false;
    Stop();
    return true;
}

void TPressureAverage::Stop()
{
    // Only the target is cleared; Mean, Count and Progress go on working from the kept figures.
    running_ = false;
    controller_ = -1;
    channel_ = -1;
}

std::string TPressureAverage::MeanText() const { return app::FormatFixed(Mean(), 7); }

std::string TPressureAverage::CountText() const { return std::to_string(count_); }

}  // namespace dialogcore
