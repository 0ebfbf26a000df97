/*
 * Loads and stores a correlator's curves with the calibration points behind them; curves stay in
 * the caller's section, while the factory goes to FactorySection under names built from section
 * plus prefix.
 */
#include "curves/Correlator.h"

#include <string>

#include "platform/Ini.h"

namespace curves {

void TCorrelator::ReadSettings(const platform::TIniFile& ini, std::string_view section,
                               std::string_view prefix) {
    Curves.ReadCurves(ini, section, prefix);
    const std::string name = std::string(section) + std::string(prefix);
    Factory = TCurvesFactory::CreateFactory(ini, name, FactorySection);
}

void TCorrelator::WriteSettings(platform::TIniFile& ini, std::string_view section,
                                std::string_view prefix) const {
    Curves.WriteCurves(ini, section, prefix);
    // Factory is null after an unrecognised CalType, and returning here leaves that stored text
    // untouched.
    if (!Factory) return;
    Factory->WriteFactory(ini, std::string(section) + std::string(prefix), FactorySection);
}

}  // namespace curves
