// The per-channel update of the diagnostics engine and the results it keeps.
#include "algo/Diagnostic.h"

#include "app/Log.h"
#include "app/Settings.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "stand/Vokt.h"

#include <algorithm>
#include <cmath>

namespace algo {

namespace {

int64_t Now() { return int64_t(platform::GetTick64()); }

// The air a density check lets through, in the flow meter's units.
constexpr double ReferenceVolume = 500;
// A density check longer than this reads "more than 90 s".
constexpr int32_t DensityLimitSeconds = 90;
// How long a wave report waits for its partner.
constexpr int64_t WavePartnerMs = 15000;

// Equals 500 * sqrt(pressure / 5): at 3.2 the root of 5 / 3.2 is 1.25, which gives 400. The
// pressure must be above zero, which InSlowReleaseRange ensures for both callers.
double SlowReleaseVolume(double pressure) { return ReferenceVolume / std::sqrt(5.0 / pressure); }

bool InSlowReleaseRange(double pressure) { return pressure > 1 && pressure < 4.3; }

bool Within(int64_t mark, int64_t now, int64_t ms) { return mark > 0 && now - mark < ms; }

void WriteSystemLog(const char* text) {
    // A log that cannot be written must not stop the diagnostics.
    try {
        app::WriteLog(app::logSystem, text);
    } catch (const platform::EFileError&) {
    }
}

}  // namespace

// Seconds the volume needs at a steady flow per minute: a flow of 400 gives 500 * 60 / 400 = 75.
// The negated comparison also sends a NaN flow to MaxDensitySeconds, so the division sees only a
// flow above the threshold.
int32_t DensityEstimate(double pressure, double flow, bool slowRelease) {
    const double volume =
        slowRelease && InSlowReleaseRange(pressure) ? SlowReleaseVolume(pressure) : ReferenceVolume;
    // A pipe that takes (almost) no air is as tight as can be told.
    if (!(flow > volume * 60 / MaxDensitySeconds))
        return MaxDensitySeconds;
    return int32_t(std::nearbyint(volume * 60 / flow));
}

TChannelDiagnostic::TChannelDiagnostic(int controller, int channel)
    : ChannelIndex(channel), ControllerIndex(controller) {}

void TChannelDiagnostic::ResetAll() {
    DensityBreak.Clear();
    DensityGo.Clear();
    Flags.Clear();
    Feeling.Clear();
    Integrity.Clear();
    Changed = 0;
    TailMax = 0;
    IntegrityMark = NoTick;
    FeelingMark = NoTick;
    FeelingCalcTick = NoTick;
}

// Adds up the flow over the time between updates and returns true once the check is over.
// PrevMode, the mode the check was started from, selects the volume. On timeout Seconds is already
// above 90 from the previous call and is kept as the result; on a lost flow FlowLost tells
// ChannelUpdate to store nothing.
bool TChannelDiagnostic::DensityStep(double pressure, double flow) {
    TDensityBuff& b = DensityBuff;
    double volume = ReferenceVolume;
    if (PrevMode == app::modSlowFurlough && InSlowReleaseRange(pressure))
        volume = SlowReleaseVolume(pressure);
    if (b.Volume > volume || b.Seconds > DensityLimitSeconds)
        b.Done = 1;
    if (b.Done)
        return true;
    // Without a flow reading the air that went in is unknown: a result
    // counted over the gap would pass a train whose flowmeter failed.
    if (app::IsNoValue(flow)) {
        b.FlowLost = 1;
        b.Done = 1;
        return true;
    }
    const int64_t now = Now();
    const double rate = std::max(flow, 0.0);
    const double next = b.Volume + rate / 60 * double(now - b.LastTick) / 1000;
    // Finds the crossing inside the interval. With 495 of 500 in after 49.5 s and a rate of 600 a
    // minute, the missing 5 take 0.5 s, so the result is 50. The rate is above zero here, since a
    // zero rate leaves next equal to b.Volume, which is not above volume.
    if (next > volume) {
        // Rounded once, from the exact time of the last reading: adding the
        // rounded rest to the whole seconds so far made a train look up to
        // 1.5 s leakier than it is.
        const double elapsed = double(b.LastTick - b.StartTick) / 1000;
        b.Seconds = int32_t(std::lround(elapsed + (volume - b.Volume) * 60 / rate));
        b.Done = 1;
        return true;
    }
    b.Volume = next;
    b.LastTick = now;
    b.Seconds = int32_t((now - b.StartTick) / 1000);
    return false;
}

// Running mean of wave speeds over the train length, at 14 per wagon. 60 wagons in 3000 ms give
// 840 / 3 = 280; after two readings averaging 250 the mean becomes (280 + 2 * 250) / 3 = 260. A
// time of zero or less and speeds outside 10 to 500 are dropped, which also drops a train of 0
// wagons.
void TChannelDiagnostic::UpdateSpeed(TSpeed& speed, int64_t deltaMs) {
    if (Way.Wagons < 0 || deltaMs <= 0)
        return;
    const double s = double(deltaMs) / 1000;
    if (s <= 1e-10)
        return;
    const double v = Way.Wagons * 14.0 / s;
    if (!(v > 10 && v < 500))
        return;
    speed.Speed = (v + speed.Count * speed.Speed) / (speed.Count + 1);
    speed.Count += 1;
    speed.Fresh = 1;
}

// Solves for the distance x from the head at which the wave started: it reaches the head after x /
// e and the tail after (length - x) / f, and d is the tail time minus the head time. For 50
// wagons, e = 200, f = 300 and d = 1 s, x = 200 * (700 - 300) / 500 = 160, which is wagon 11.
void TChannelDiagnostic::LocateBrake(int64_t headTime, int64_t tailTime) {
    TFeelingValue value;
    value.Result = Way.Wagons <= 0 ? frNoWagons : 0;
    // One missing speed is derived from the other by the fixed ratio 0.7 between up and down. With
    // both missing, both bits are set and the position stays 0.
    double e = Feeling.WaveUp.Speed;
    if (!Feeling.WaveUp.Known()) {
        e = Feeling.WaveDown.Speed * 0.7;
        value.Result |= frUpEstimated;
    }
    double f = Feeling.WaveDown.Speed;
    if (!Feeling.WaveDown.Known()) {
        f = Feeling.WaveUp.Speed * 1.4285714285714285714;
        value.Result |= frDownEstimated;
    }
    double wagon = 0;
    if ((value.Result & (frUpEstimated | frDownEstimated)) != (frUpEstimated | frDownEstimated) && e + f > 0) {
        const double length = Way.Wagons * 14.0;
        const double d = double(tailTime - headTime) / 1000;
        wagon = e * (length - f * d) / (f + e) / 14;
    }
    // Clamped before rounding: absurd wave times give absurd positions.
    const double last = std::max(Way.Wagons, 0);
    wagon = std::isfinite(wagon) ? std::clamp(wagon, 0.0, last) : 0.0;
    value.Wagon = int32_t(std::lround(wagon));
    // frComputed is given only when both speeds were measured and the wagon count is known.
    if (value.Result == 0)
        value.Result = frComputed;
    value.Tick = Now();
    Feeling.Values.push_back(value);
    Feeling.Fresh = 1;
}

int64_t TDiagnosticInfo::FlowWindowMs() const { return int64_t(Settings->FlowStendWindow) * 1000; }

void TDiagnosticInfo::EstimateDensity(TChannelDiagnostic& d, const stand::TChannel& ch, int64_t now) {
    const double p = ch.PressDevice.Filtered();
    const double f = ch.FlowDevice.Filtered();
    // A lost flow reading is no flow of 0: it gives no estimate, so the
    // result stays "not measured" instead of "more than 90 s".
    const bool flowKnown = !app::IsNoValue(f);
    const double tail = ch.Blocks.Tail.Filtered();
    const int mode = d.Mode;
    const int64_t inMode = now - d.ModeStartTick;
    const bool slowMode = mode == app::modSlowFurlough;
    const bool slow = ch.UseBlocks && ch.Blocks.Tail.GoodSamples() > 2 &&
                      std::fabs(tail - d.Target(mode)) < 0.31 && slowMode;
    // -1 means no estimate yet. After 420 s in the mode an estimate above 90 s counts as steady
    // even if the stability tests have not settled: a flow of 300 gives 500 * 60 / 300 = 100.
    int32_t e = -1;
    if (flowKnown && Settings->CalcDensityOk) {
        if (d.DensityGo.Empty() && (mode == app::modFurLough || slow) && inMode > 420000)
            e = DensityEstimate(p, f, slowMode);
        if (d.DensityBreak.Empty() && mode == app::modBraking && inMode > 420000)
            e = DensityEstimate(p, f, slowMode);
    }
    const bool steady = flowKnown && ((ch.FlowDevice.Stability.IsStable() && ch.PressDevice.Stability.IsStable()) ||
                                      e > DensityLimitSeconds);
    // Stores a single result until the list is cleared. After a fast mode this waits until
    // PrevMode is no longer a fast one; ChannelUpdate replaces it once the pressure is at the
    // target.
    if (d.DensityGo.Empty() && steady && (slow || mode == app::modFurLough) && inMode > 60000 &&
        d.PrevMode != app::modFastLoad && d.PrevMode != app::modFastFurLough)
        d.DensityGo.Add(DensityEstimate(p, f, slowMode));
    if (d.DensityBreak.Empty() && mode == app::modBraking && steady && inMode > 120000)
        d.DensityBreak.Add(DensityEstimate(p, f, slowMode));
    // The results' own marks decide, so a reader that cleared them clears
    // this too.
    d.Changed = (d.DensityBreak.Fresh || d.DensityGo.Fresh) ? 1 : 0;
}

// Pairs the wave reports of the head and tail blocks. WaveStage goes to 1 when the tail wave is
// armed and to 2 when a pair has been evaluated, and SetMode puts it back to 0, so a mode
// evaluates at most one pair.
void TDiagnosticInfo::CheckWaves(TChannelDiagnostic& d, stand::TChannel& ch, int64_t now) {
    stand::TMi& head = ch.Blocks.Head;
    stand::TMi& tail = ch.Blocks.Tail;
    const int mode = d.Mode;
    if (mode == app::modIntegrality && d.WaveStage == 0 && now - d.ModeStartTick > 1000) {
        d.WaveStage = 1;
        tail.ArmWave(true);  // the radio link tells the tail block to open its valve
    }
    const auto acknowledge = [&] {
        head.StendBy.SetArmed(true);
        tail.StendBy.SetArmed(true);
        d.Changed = 1;
    };
    const bool nearIntegrity = Within(d.IntegrityMark, now, 15000);
    if (head.StendBy.ChangeTime != 0 && tail.StendBy.ChangeTime != 0) {
        const int64_t th = head.StendBy.WaveTime;
        const int64_t tt = tail.StendBy.WaveTime;
        // A report without a positive time is no wave time at all.
        if (d.WaveStage < 2 && th > 0 && tt > 0) {
            const bool feeling = Within(d.FeelingMark, now, 15000) || mode == app::modFeeling;
            if (feeling && (d.FeelingCalcTick < 0 || now - d.FeelingCalcTick > 25000)) {
                d.LocateBrake(th, tt);
                d.FeelingMark = NoTick;
                d.FeelingCalcTick = now;
            } else {
                // A braking wave reaches the head first, so tt - th is positive; in the integrity
                // check the tail opens its valve, so the order is reversed. UpdateSpeed drops a
                // difference of the wrong sign, but the pair still sets Integrity.
                if (mode == app::modBraking && !nearIntegrity)
                    d.UpdateSpeed(d.Feeling.WaveDown, tt - th);
                if (((mode == app::modFurLough || mode == app::modBraking) && nearIntegrity) ||
                    mode == app::modIntegrality) {
                    d.UpdateSpeed(d.Feeling.WaveUp, th - tt);
                    if (!d.Integrity.IsSet)
                        d.Integrity.Set();
                }
            }
            d.WaveStage = 2;
        }
        acknowledge();
        return;
    }
    if (head.StendBy.ChangedLongerThan(WavePartnerMs) || tail.StendBy.ChangedLongerThan(WavePartnerMs)) {
        if ((mode == app::modBraking && nearIntegrity) || (mode == app::modIntegrality && ch.HasHead()))
            d.Flags.RaiseFlag(vcNarrowing, "По скорости тормозной волны");
        acknowledge();
    }
}

bool TDiagnosticInfo::ChannelUpdate(int controller, int channel) {
    stand::TChannel* ch = nullptr;
    TChannelDiagnostic* d = nullptr;
    if (!Lookup(controller, channel, ch, d))
        return false;
    const int64_t now = Now();
    const double p = ch->PressDevice.Filtered();
    const double f = ch->FlowDevice.Filtered();
    const double t = ch->Blocks.Tail.Filtered();
    const bool blocks = ch->UseBlocks != 0;
    const int64_t w = FlowWindowMs();
    // Read anew at each use, because SetMode and the fast-mode check below change Mode and
    // ModeStartTick during the pass. SetMode may stamp a tick later than now, and the slightly
    // negative age then fails the greater-than tests.
    auto inMode = [&] { return now - d->ModeStartTick; };
    auto mode = [&] { return int(d->Mode); };

    if (!d->TailRecovered && t - d->BrakeRef > 0.2 && t > 0.1)
        d->TailRecovered = 1;

    if (mode() == app::modBlow && inMode() > 6000 && d->FlowHistory.RoseBy(Settings->FlowPorogBlow, w, f)) {
        d->Flags.RaiseFlag(vcIntensiveLeak, "");
        WriteSystemLog("Отсечка продувка в uAloritm");
    }

    if (!d->Integrity.IsSet && mode() == app::modIntegrality && (!blocks || !ch->HasHead()) &&
        d->FlowHistory.RoseBy(Settings->FlowPorogIntegrality, w, f))
        d->Integrity.Set();

    // Restarting the mode time here makes EstimateDensity wait its full 60 s from the moment the
    // pressure settled.
    if ((d->PrevMode == app::modFastLoad || d->PrevMode == app::modFastFurLough) && mode() == app::modFurLough &&
        std::fabs(p - d->Target(app::modFurLough)) < 0.04) {
        d->PrevMode = app::modFurLough;
        d->ModeStartTick = now;
        ch->Pid.Restart();
    }

    const bool charging = mode() == app::modFastLoad || mode() == app::modLoad || mode() == app::modFurLough ||
                          mode() == app::modFastFurLough;
    // Follows the tail up to the first reading above the target and then holds: with target 5.0
    // and TailMax 4.9, a reading of 5.2 is taken and a later 5.3 is not.
    if (charging && blocks && t > d->TailMax && !(d->TailMax > d->Target(mode())))
        d->TailMax = t;

    if (mode() == app::modLoad && !d->Algoritm.IsRunning() && ch->PressDevice.Stability.IsStable() &&
        inMode() > 20000)
        SetMode(app::modFurLough, controller, channel, false, false);

    if ((mode() == app::modFastLoad || mode() == app::modFastFurLough) && !d->Algoritm.IsRunning() &&
        (std::fabs(p - d->Target(mode())) < 0.04 || inMode() > 50000))
        SetMode(app::modFurLough, controller, channel, false, false);

    // The list is chosen before SetMode, which outside an algorithm overwrites PrevMode with
    // modDensity.
    if (mode() == app::modDensity && d->DensityStep(p, f)) {
        TDensity& list = d->PrevMode == app::modBraking ? d->DensityBreak : d->DensityGo;
        if (d->DensityBuff.FlowLost) {
            WriteSystemLog("Проверка плотности прервана: нет показаний расходомера");
        } else {
            list.Add(d->DensityBuff.Seconds);
            d->Changed = 1;
        }
        SetMode(d->PrevMode, controller, channel, false, false);
    }

    if (d->Integrity.IsSet)
        EstimateDensity(*d, *ch, now);

    if (blocks && mode() == app::modArrow && ch->HasHead() && t < d->TailStartPress + 0.2 &&
        (d->Way.Wagons <= 0 || inMode() > TailWaitMs(d->Way.Wagons)) && ch->Blocks.Tail.GoodSamples() > 2)
        d->Flags.RaiseFlag(vcNarrowing, "По давлению в хвостовом вагоне");

    // QuietFor keeps a lasting rise from raising the flag more than once in 30 s.
    if ((mode() == app::modFastLoad || mode() == app::modLoad || mode() == app::modFurLough) && inMode() > 15000 &&
        d->Flags.QuietFor(vcEndCockClosed, 30000) && d->FlowHistory.RoseBy(Settings->FlowStendPorog, w, f))
        d->Flags.RaiseFlag(vcEndCockClosed, "");

    if (blocks)
        CheckWaves(*d, *ch, now);

    // Added after the comparisons above, so they measure f against earlier readings only.
    d->FlowHistory.AddSample(w, f);
    return RunSteps(controller, channel);
}

}  // namespace algo
