#pragma once
// The regulator of a channel: the set-points sent to the device and the marks
// that tell the polling thread what to send. The polling thread reads the
// marks and values from its own thread, hence the atomics.
#include <atomic>
#include <cstdint>
#include <functional>

#include "stand/CalcValue.h"

namespace stand {

class TItv : public TCalcValue {
public:
    TItv();

    // A changed output is sent unless it is 0, which is only stored.
    void SetOutput(double x);

    double StartPressure = 2.0;
    std::atomic<double> FallRate{1.0};
    uint64_t SetTime = 0;                 // tick of the last set-point change
    std::atomic<double> RiseRate{1.0};
    std::atomic<double> Target{1.0};
    std::function<double()> PressureSource;  // the channel's filtered pressure
    std::atomic<uint8_t> SendSetpoints{0};
    std::atomic<uint8_t> MoveDown{0};
    std::atomic<uint8_t> SendOutput{0};
    std::atomic<double> Output{0.0};
};

}  // namespace stand
