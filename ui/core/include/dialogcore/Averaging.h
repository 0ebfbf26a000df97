#pragma once
// The running average of one channel's pressure over a number of seconds.
// Ticks are the 64-bit millisecond tick; the caller passes them in.
#include <cstdint>
#include <string>

namespace dialogcore {

class TPressureAverage {
public:
    // Starts anew for (controller, channel); forgets earlier samples.
    void Start(double seconds, int controller, int channel, uint64_t now);
    // Counts the value when averaging runs and it is for the target.
    bool Add(int controller, int channel, double value);
    // Percent of the time gone, 0 ... 100.
    int Progress(uint64_t now) const;
    // Ends the averaging once the time has passed; true when it ended now.
    bool Check(uint64_t now);
    void Stop();

    bool Running() const { return running_; }
    int Count() const { return count_; }
    double Mean() const { return count_ > 0 ? sum_ / count_ : 0; }
    std::string MeanText() const;   // seven decimals, decimal comma
    std::string CountText() const;

private:
    uint64_t start_ = 0;
    uint64_t duration_ = 0;
    int controller_ = -1;
    int channel_ = -1;
    double sum_ = 0;
    int count_ = 0;
    bool running_ = false;
};

}  // namespace dialogcore
