#include "stand/CalcValue.h"

#include <algorithm>
#include <cmath>

#include "app/Vocabulary.h"

namespace stand {

namespace {

// Zero offset of each kind in raw counts.
double KindOffset(uint8_t kind) {
    switch (kind) {
    case ckPressure: return 786.24;       // 4 mA through 120 Ohm, 12 bits of 2.5 V
    case ckFlow: return 825.552;
    case ckSparePressure: return 409.5;   // 10 % of 4095
    default: return 409.0;
    }
}

}  // namespace

double ConvertKind(uint8_t kind, double x) {
    const double b = KindOffset(kind);
    switch (kind) {
    case ckPressure: return (x - b) * PressureFullScale / 3144.96;
    case ckFlow: return x <= b ? 150.0 : (x - b) / 3302.208 * 2850.0 + 150.0;
    case ckSparePressure: return (x - b) * 10.206894152479645 / 3276.0;
    case ckSpare: return (x - b) * 10.0 / 1639.0;
    case ckBlock: return x * 10.0;
    default: return app::NoValue;
    }
}

int PressureToRaw(double p) {
    return int(std::lround((p * 3144.96 + PressureFullScale * 786.24) / PressureFullScale));
}

double TCalcValue::Convert(double x) {
    LastRaw = int(std::lround(x));
    if (std::fabs(x + 10.0) < 0.1) return app::NoValue;
    const double r = Correlator.Apply(ConvertKind(Kind, x));
    if (Kind != ckSparePressure && Kind != ckSpare) return r;
    // The spare sensors read below their live zero as a small positive value
    // and report an overrange with a code no pressure can have.
    if (x < std::max(KindOffset(Kind), 0.0)) return 0.06;
    if (r > 10.0) return 253.0;
    return r;
}

bool TCalcValue::ReadSettings(const platform::TIniFile& ini, std::string_view section,
                              std::string_view prefix) {
    Correlator.ReadSettings(ini, section, prefix);
    return true;
}

bool TCalcValue::WriteSettings(platform::TIniFile& ini, std::string_view section,
                               std::string_view prefix) const {
    Correlator.WriteSettings(ini, section, prefix);
    return true;
}

}  // namespace stand
