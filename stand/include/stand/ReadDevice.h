#pragma once
// A reading device: converts raw samples, smooths them with a sliding median
// and an optional FIR filter, measures the sample rate and feeds a stability
// detector. Everybody reads Filtered().
#include <cstdint>
#include <string_view>
#include <vector>

#include "stand/CalcValue.h"
#include "stand/FirFilter.h"
#include "stand/Stability.h"

namespace stand {

// The section with the stand-wide filter windows and FIR coefficients.
constexpr std::string_view DefaultSettingSection = "DefaultSetting";
// Far beyond any useful median: 1000 s of samples at ten a second.
constexpr int MaxWindowSize = 10000;

class TReadDevice : public TCalcValue {
public:
    explicit TReadDevice(uint8_t kind = ckPressure);

    // A new raw sample; sampleTime is the time stamp that came with it
    // (-1 for polled samples).
    void AddSample(double sampleTime, double x);
    // -10 before the first sample; the latest sample until the window is full
    // (and always for windows of 1 or 2); else the lower middle of the window.
    double Median() const;
    double Filtered() const { return Fir.Active() ? Fir.Output() : Median(); }
    // Restarts the window; sizes below 1 become 1, sizes above MaxWindowSize
    // (a typing slip in the settings would otherwise eat the memory) that size.
    void SetWindow(int n);

    // Filter switch and window, FIR coefficients from "DefaultSetting",
    // stability from "Stability", on top of the correction curve.
    bool ReadSettings(const platform::TIniFile& ini, std::string_view section,
                      std::string_view prefix) override;
    bool WriteSettings(platform::TIniFile& ini, std::string_view section,
                       std::string_view prefix) const override;

    std::vector<double> Samples;        // the window, oldest first
    int WindowSize = 1;
    int Count = 0;                      // samples since the window was set
    double LastValue = -10.0;
    uint64_t LastTime = 0;
    TStabylity Stability;
    bool SaveStability = false;         // write the stability keys too
    double Rate = 0.0;                  // samples per second
    double SampleTime = -1.0;
    TFIRFlter Fir;

private:
    mutable std::vector<double> sorted_;  // scratch for the median
};

}  // namespace stand
