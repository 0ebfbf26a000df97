#include "stand/ReadDevice.h"

#include <algorithm>
#include <climits>
#include <string>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

namespace stand {

TReadDevice::TReadDevice(uint8_t kind) : TCalcValue(kind) {
    Fir.Parse(DefaultFirCoeffs, ';');
    SetWindow(1);
}

void TReadDevice::SetWindow(int n) {
    WindowSize = std::clamp(n, 1, MaxWindowSize);
    Samples.assign(size_t(WindowSize), 0.0);
    sorted_.assign(size_t(WindowSize), 0.0);
    Count = 0;
}

double TReadDevice::Median() const {
    if (Count == 0) return app::NoValue;
    if (Count < WindowSize || WindowSize <= 2) return LastValue;
    sorted_ = Samples;
    const auto middle = sorted_.begin() + ((WindowSize + 1) / 2 - 1);
    std::nth_element(sorted_.begin(), middle, sorted_.end());
    return *middle;
}

void TReadDevice::AddSample(double sampleTime, double x) {
    const double v = Convert(x);
    SampleTime = sampleTime;
    if (Count < WindowSize) {
        Samples[size_t(Count)] = v;
    } else {
        std::move(Samples.begin() + 1, Samples.end(), Samples.begin());
        Samples.back() = v;
    }
    // The median here still sees the previous LastValue and Count: while the
    // window fills, the filter is fed the previous sample. The very first
    // sample has no previous one, and a -10 in the history would drag the
    // weighted sum down once the history is full.
    if (Fir.Active() && Count > 0) Fir.Push(Median());
    LastValue = v;
    // A filter that has had no input yet has nothing to say: its "no value"
    // would stretch the stability window's range by ten atmospheres.
    if (!(Fir.Active() && Count == 0)) Stability.Add(Filtered());
    const uint64_t now = platform::GetTick64();
    if (int64_t(now - LastTime) > 0) Rate = 1000.0 / double(now - LastTime);
    LastTime = now;
    if (Count < INT_MAX) ++Count;
}

bool TReadDevice::ReadSettings(const platform::TIniFile& ini, std::string_view section,
                               std::string_view prefix) {
    TCalcValue::ReadSettings(ini, section, prefix);
    const std::string p(prefix);
    const std::string own = std::string(section) + p;
    Fir.SetUse(ini.ReadBool(own, "FIRFlterUse", false));
    Fir.Parse(ini.ReadString(DefaultSettingSection, p + "FIRFlterKoef", DefaultFirCoeffs), ';');
    const bool useDefaults = ini.ReadBool(DefaultSettingSection, "use", false);
    const std::string_view windowSection = useDefaults ? DefaultSettingSection : section;
    SetWindow(ini.ReadInteger(windowSection, p + "WindowFiltr", WindowSize));
    Stability.ReadSettings(ini, StabilitySection, prefix);
    return true;
}

bool TReadDevice::WriteSettings(platform::TIniFile& ini, std::string_view section,
                                std::string_view prefix) const {
    TCalcValue::WriteSettings(ini, section, prefix);
    const std::string p(prefix);
    ini.WriteBool(std::string(section) + p, "FIRFlterUse", Fir.Use);
    ini.WriteInteger(section, p + "WindowFiltr", WindowSize);
    if (SaveStability) Stability.WriteSettings(ini, StabilitySection, prefix);
    return true;
}

}  // namespace stand
