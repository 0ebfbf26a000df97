/*
 * Turns a requested pressure into the set-point, rates and correction for the regulator, and keeps
 * a channel's settings and link history. SetTarget starts a move and may aim below the request;
 * later calls of CorrectSetPoint lift that aim again and add the Pid output. Neither talks to the
 * device: they raise SendSetpoints, and the polling thread does the write.
 */
#include "stand/Channel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

namespace stand {

TChannel::TChannel() {
    // The lambda holds this object's address, so a channel has to stay where it was constructed.
    Regulator.PressureSource = [this] { return PressDevice.Filtered(); };
}

bool TChannel::Load(const platform::TIniFile& ini, std::string_view section) {
    if (!ini.SectionExists(section)) return false;
    // Only the magnitude counts: the value is subtracted when a fast drop starts and added back
    // when it ends.
    MoveDownError = std::fabs(app::ReadFloat(ini, section, "MoveDownError", MoveDownError));
    Enabled = ini.ReadBool(section, "Enabled", Enabled) ? 1 : 0;
    Visible = ini.ReadBool(section, "Visible", Visible) ? 1 : 0;
    const int adr = ini.ReadInteger(section, "Adr", 1);
    Adr = adr >= 0 && adr <= 255 ? uint8_t(adr) : 1;
    Way = ini.ReadInteger(section, "Way", -1);
    ChannelWays.Clear();
    ChannelWays.Parse(ini.ReadString(section, "ChannelWay", ""), ',');
    Blocks.Tail.ReadSettings(ini, section, "EndMi_");
    Blocks.Head.ReadSettings(ini, section, "HeadMi_");
    FlowDevice.ReadSettings(ini, section, "Flow_");
    PressDevice.ReadSettings(ini, section, "Krt_");
    Regulator.ReadSettings(ini, section, "Itv_");
    Pid.ReadPid(&ini);
    return true;
}

// The sum wraps within a byte: base 250 with Adr 10 gives 4.
uint8_t TChannel::Address() const {
    if (!GetBaseAddress) return Adr;
    return uint8_t((GetBaseAddress() + Adr) % 256);
}

int TChannel::LinkQuality() const {
    return int(std::count_if(LinkHistory.begin(), LinkHistory.end(), [](int r) { return r >= 0; }));
}

void TChannel::ClearLinkError() {
    LastLinkError = 0;
    LinkErrors = 0;
}

// The history keeps its length: the oldest result drops out at the front. Negative codes are
// failures, and only they touch the error fields.
void TChannel::RecordLinkResult(int code) {
    std::move(LinkHistory.begin() + 1, LinkHistory.end(), LinkHistory.begin());
    LinkHistory.back() = code;
    if (code >= 0) return;
    LastLinkError = code;
    ++LinkErrors;
}

void TChannel::SetTarget(const TTargetRequest& request) {
    const double t = request.Target;
    const double level = std::max(PressDevice.Filtered(), 0.0);
    Regulator.SetTime = platform::GetTick64();
    Regulator.FallRate = request.FallRate;
    Regulator.RiseRate = request.RiseRate;
    Regulator.StartPressure = level;

    double drop = MoveDownError;
    if (!request.Keep) {
        const bool on = !request.NoCorrection;
        Regulator.Correlator.Enabled = on;
        Pid.RunEnable = on;
        if (!on) drop = 0.0;
    }
    double target = Regulator.Correlator.Apply(t);
    // A fast drop overshoots: aim lower and raise the set-point again once the
    // pressure gets there. Without an actual undershoot there is nothing to
    // raise later.
    const bool moveDown = level > t && request.Fast && t > MoveDownError && drop > 0.0;
    // With level 5, a request of 3, MoveDownError 0.2 and a correlator that changes nothing, the
    // aim is 2.8; CorrectSetPoint restores 3 once the pressure is 3 or less.
    if (moveDown) target -= drop;
    Regulator.MoveDown = moveDown ? 1 : 0;
    target = std::max(target, 0.0);
    Regulator.Target = target;
    Regulator.SendSetpoints = 1;
    Pid.SetBase(target);

    const auto seconds = [](double span, double rate) {
        // A zero rate gives infinity instead of a division by zero; a span of 3 at rate 0.5 gives
        // 6.
        return rate > 1e-20 ? span / rate : std::numeric_limits<double>::infinity();
    };
    if (t > level && request.RiseRate > 1e-20 && request.FallRate > 1e-20)
        Pid.TimeNoCorection = seconds(target - level, request.RiseRate);
    else
        Pid.TimeNoCorection = seconds(level - target, request.FallRate);
    Pid.Restart();
}

void TChannel::CorrectSetPoint() {
    const double pressure = PressDevice.Filtered();
    // A lost reading (-10) is no sign that the pressure came down.
    if (Regulator.MoveDown && !app::IsNoValue(pressure) && pressure <= Regulator.Target + MoveDownError) {
        // Cleared first so that the lift happens once per request.
        Regulator.MoveDown = 0;
        Regulator.Target = Regulator.Target + MoveDownError;
        Pid.SetBase(Regulator.Target);
        Pid.Restart();
        // The raised set-point has to reach the regulator even when the
        // correction is off.
        Regulator.SendSetpoints = 1;
    }
    const curves::TPidStep step = Pid.Step(pressure, Regulator.SetTime);
    if (!step.Done) return;
    // Added to the base, not to the last corrected target, so successive outputs do not pile up.
    Regulator.Target = Pid.Base + step.Output;
    Regulator.SendSetpoints = 1;
}

}  // namespace stand
