#pragma once
// The controller command set carried inside the link frames, and the 16-bit
// value code that set-points, rates and outputs travel as.
#include <cstdint>

namespace stand {

enum TControllerCommand : uint8_t {
    cmdWriteSetpoints = 0x20,  // channel address; target, rise rate, fall rate codes
    cmdWriteOutput = 0x21,     // channel address; output code
    cmdReadMeasurements = 0x25,// channel address; flow, pressure, feed-line raw
    cmdReadStatus = 0xA9,      // controller address; data byte 2 is the status byte
};

// Data bytes a measurement reply needs: flow, pressure and feed line, or
// flow and pressure only from a one-channel module.
constexpr int MeasurementBytes = 8;
constexpr int ModuleMeasurementBytes = 6;
constexpr int StatusByteIndex = 2;

// x × 65535 / 9 truncated, limited to 1 … 65535 (0, negatives and NaN give 1).
uint16_t ValueCode(double x);

}  // namespace stand
