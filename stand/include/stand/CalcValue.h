#pragma once
// A value converter: raw converter counts to physical values by kind, then
// through the converter's correction curve.
#include <cstdint>
#include <string_view>

#include "curves/Correlator.h"

namespace platform { class TIniFile; }

namespace stand {

// Conversion kinds.
enum TConvertKind : uint8_t {
    ckRegulator = 0,   // set-points: no readings
    ckPressure = 1,    // brake-pipe and feed-line pressure, 4-20 mA, atmospheres
    ckFlow = 2,
    ckSparePressure = 3,
    ckSpare = 4,
    ckBlock = 5,       // portable blocks and their curves
};

// Full scale of the pressure sensors: 1 MPa in atmospheres.
constexpr double PressureFullScale = 9.869232667160128;

// Raw counts to the physical value of a kind, before the correction curve.
double ConvertKind(uint8_t kind, double x);
// The raw counts a kind-1 sensor gives for pressure p (the emulated stand).
int PressureToRaw(double p);

class TCalcValue {
public:
    explicit TCalcValue(uint8_t kind = ckPressure) : Kind(kind) {}
    virtual ~TCalcValue() = default;
    TCalcValue(const TCalcValue&) = delete;
    TCalcValue& operator=(const TCalcValue&) = delete;

    // Raw x to the corrected physical value; a raw -10 stays -10 (no reading).
    double Convert(double x);

    // The correction curve (section S, prefix P) and its calibration.
    virtual bool ReadSettings(const platform::TIniFile& ini, std::string_view section,
                              std::string_view prefix);
    virtual bool WriteSettings(platform::TIniFile& ini, std::string_view section,
                               std::string_view prefix) const;

    uint8_t Kind;
    int LastRaw = 0;
    curves::TCorrelator Correlator;
};

}  // namespace stand
