/*
 * Converts between physical values and the raw counts and setpoint codes of the simulated
 * controller, in both directions. The encoders round or cut to a whole number and keep it within
 * uint16_t.
 */
#include "sim/Conversions.h"

#include <cmath>

namespace sim {

namespace {

// Written as !(v > 0) so that NaN also gives 0 and never reaches the cast.
uint16_t ClampCount(double v) {
    if (!(v > 0)) return 0;
    if (v >= 65535) return 65535;
    return static_cast<uint16_t>(v);
}

}  // namespace

double RawToPressure(double raw) {
    return (raw - kPressureZeroCounts) * kPressureFullScaleAtm / kPressureSpanCounts;
}

double RawToFlow(double raw) {
    if (raw <= kFlowZeroCounts) return kFlowMin;
    return (raw - kFlowZeroCounts) / kFlowSpanCounts * kFlowSpan + kFlowMin;
}

uint16_t PressureToRaw(double atm) {
    double raw = (atm * kPressureSpanCounts + kPressureFullScaleAtm * kPressureZeroCounts) /
                 kPressureFullScaleAtm;
    return ClampCount(std::round(raw));
}

uint16_t FlowToRaw(double flow) {
    if (!(flow > kFlowMin)) return static_cast<uint16_t>(kFlowZeroCounts);
    double raw = (flow - kFlowMin) / kFlowSpan * kFlowSpanCounts + kFlowZeroCounts;
    return ClampCount(std::round(raw));
}

double DecodeValueCode(uint16_t code) {
    return code * 9.0 / 65535.0;
}

// Codes are cut, not rounded, and start at 1: 4.5 gives 32767.5 and so 32767, and 0 gives 1.
uint16_t EncodeValueCode(double value) {
    double code = std::trunc(value * 65535.0 / 9.0);
    if (!(code >= 1)) return 1;
    if (code >= 65535) return 65535;
    return static_cast<uint16_t>(code);
}

}  // namespace sim
