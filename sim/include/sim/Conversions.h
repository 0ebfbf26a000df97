#pragma once
// Raw converter counts as the controllers report them, and the 16-bit value
// codes the host writes. The simulator turns model values into counts the host
// converts back, so each conversion here is the inverse of the host's.
#include <cstdint>

namespace sim {

// Brake-pipe and feed-line pressure: a 4-20 mA sensor through 120 Ohm into a
// 12-bit converter (786.24 counts at 0, 3931.2 at 1 MPa).
constexpr double kPressureZeroCounts = 786.24;
constexpr double kPressureSpanCounts = 3144.96;
constexpr double kPressureFullScaleAtm = 9.869232667160128;
// Flow: nothing below 150 can be told apart from 150.
constexpr double kFlowZeroCounts = 825.552;
constexpr double kFlowSpanCounts = 3302.208;
constexpr double kFlowMin = 150.0;
constexpr double kFlowSpan = 2850.0;

double RawToPressure(double raw);
double RawToFlow(double raw);
// The count that converts back to `atm` (rounded, held to 0 ... 65535).
uint16_t PressureToRaw(double atm);
// The count that converts back to `flow`; flows at or below 150 give 825.
uint16_t FlowToRaw(double flow);

// A set-point, rate or output value x travels as trunc(x * 65535 / 9), held
// to 1 ... 65535.
double DecodeValueCode(uint16_t code);
uint16_t EncodeValueCode(double value);

}  // namespace sim
