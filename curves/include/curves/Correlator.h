#pragma once
// The correction a converter applies to its physical value: its curves and
// the calibration they came from.
#include <memory>
#include <string_view>

#include "curves/Curves.h"
#include "curves/CurvesFactory.h"

namespace platform { class TIniFile; }

namespace curves {

class TCorrelator {
public:
    // x through the curves when enabled, else x unchanged.
    double Apply(double x) const { return Enabled ? Curves.Evaluate(x) : x; }

    // Curves from section S with prefix P; the factory from "Debug" under S+P.
    void ReadSettings(const platform::TIniFile& ini, std::string_view section,
                      std::string_view prefix);
    void WriteSettings(platform::TIniFile& ini, std::string_view section,
                       std::string_view prefix) const;

    void SetFactory(std::unique_ptr<TCurvesFactory> factory) { Factory = std::move(factory); }
    void SetCurves(TCurveList curves) { Curves = std::move(curves); }

    std::unique_ptr<TCurvesFactory> Factory;
    TCurveList Curves;
    bool Enabled = true;
};

// The section holding every converter's calibration factory.
constexpr std::string_view FactorySection = "Debug";

}  // namespace curves
