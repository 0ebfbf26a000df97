/*
 * Holds the results the diagnostics collect for a channel: density times, wave speeds, verdict
 * flags and a history of samples. Adding a density value or a flag stamps it with the platform
 * tick and sets Fresh, and the Clear methods drop both the entries and that mark. TStandList thins
 * its history as samples arrive, so that RoseBy can compare a reading with one about a window old.
 */
#include "algo/DiagResults.h"

#include "platform/Clock.h"

#include <cmath>
#include <limits>

namespace algo {

namespace {

int64_t Now() { return int64_t(platform::GetTick64()); }

}  // namespace

void TDensity::Add(int32_t seconds) {
    Values.push_back(TDensityValue{Now(), seconds});
    Fresh = 1;
}

void TDensity::Clear() {
    Values.clear();
    Fresh = 0;
}

void TDensityBuff::Reset() {
    Seconds = 0;
    Done = 0;
    Volume = 0;
    StartTick = Now();
    LastTick = StartTick;
    FlowLost = 0;
}

void TFeeling::Clear() {
    Values.clear();
    WaveUp.Reset();
    WaveDown.Reset();
    Fresh = 0;
}

void TTMP::Set() {
    IsSet = 1;
    Tick = Now();
    Fresh = 1;
}

std::string VerdictText(int32_t code) {
    switch (code) {
    case vcNarrowing: return "Заужение тормозной магистрали";
    case vcSelfBraking: return "Самопроизвольное срабатывание тормоза";
    case vcSelfRelease: return "Самопроизвольный отпуск";
    case vcEndCockClosed:
    case vcEndCockClosed2: return "Перекрытие концевого крана";
    case vcIntensiveLeak: return "Интенсивная утечка";
    case vcSlowRelease: return "Поиск замедленного отпуска";
    default: return {};
    }
}

void TDiagFlags::RaiseFlag(int32_t code, const std::string& text) {
    Items.push_back(TDiagFlag{code, Now(), text});
    Fresh = 1;
}

int64_t TDiagFlags::LastTick(int32_t code) const {
    for (auto it = Items.rbegin(); it != Items.rend(); ++it)
        if (it->Code == code)
            return it->Tick;
    return 0;
}

// A code that was never raised has LastTick 0, so it counts as quiet once the clock itself has
// passed ms.
bool TDiagFlags::QuietFor(int32_t code, int64_t ms) const { return Now() - LastTick(code) > ms; }

void TDiagFlags::Clear() {
    Items.clear();
    Fresh = 0;
}

bool TStandList::AddSample(int64_t windowMs, double value) {
    const double now = double(Now());
    bool added = false;
    // NaN fails value >= 0 too; the 900 ms spacing is waived when there is no window.
    if (value >= 0 && (Samples.empty() || now - Samples.back().Tick > 900 || windowMs <= 0)) {
        Samples.push_back(TStandSample{now, value});
        added = true;
    }
    if (windowMs <= 0) {
        if (Samples.size() > MaxStandSamples)
            Samples.erase(Samples.begin(), Samples.end() - MaxStandSamples);
        return added;
    }
    // The sample nearest the window age stays even if older, as the reference for RoseBy. With a
    // 5000 ms window and ages 7000, 5200 and 4100, the 5200 one is nearest and only the 7000 one
    // goes; n then drops by one, because the erase shifts it.
    int n = Nearest(windowMs);
    for (int i = int(Samples.size()) - 1; i >= 0; --i) {
        const double age = std::nearbyint(now - Samples[size_t(i)].Tick);
        if (age <= double(windowMs) || i == n || n < 0)
            continue;
        Samples.erase(Samples.begin() + i);
        if (i < n)
            --n;
    }
    return added;
}

int TStandList::Nearest(int64_t windowMs) const {
    const double now = double(Now());
    int best = -1;
    double bestDiff = std::numeric_limits<double>::max();
    for (int i = 0; i < int(Samples.size()); ++i) {
        const double diff = std::fabs(now - Samples[size_t(i)].Tick - double(windowMs));
        // On a tie the later sample wins: ages 5500 and 4500 are both 500 off a 5000 window, and
        // 4500 is taken.
        if (diff <= bestDiff) {
            bestDiff = diff;
            best = i;
        }
    }
    return best;
}

bool TStandList::RoseBy(double threshold, int64_t windowMs, double value) const {
    const int n = Nearest(windowMs);
    return n >= 0 && value - Samples[size_t(n)].Value > threshold;
}

}  // namespace algo
