// The mode switch and the step engine of the diagnostics engine.
#include "algo/Diagnostic.h"

#include "app/Settings.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

#include <cmath>

namespace algo {

namespace {

int64_t Now() { return int64_t(platform::GetTick64()); }

// A stored mode byte (255 = none) as a mode code.
int ModeCode(int stored) { return stored == ModeNoneByte ? app::modNone : stored; }

}  // namespace

// Slot code + 1 holds the row of a mode; codes that IsModeCode rejects fall back to slot 0 in both
// Mode overloads, so the two must keep the same mapping.
TSetingsWay::TSetingsWay() {
    for (int code = app::ModeFirst; code <= app::ModeLast; ++code)
        Modes[size_t(code + 1)] = app::Mode(code);
}

const app::TVoktMode& TSetingsWay::Mode(int code) const {
    code = ModeCode(code);
    return Modes[size_t(app::IsModeCode(code) ? code + 1 : 0)];
}

app::TVoktMode& TSetingsWay::Mode(int code) {
    code = ModeCode(code);
    return Modes[size_t(app::IsModeCode(code) ? code + 1 : 0)];
}

namespace {

// Train length class by axles (four a wagon): below 300, below 400, longer.
size_t LengthClass(int wagons) {
    const int64_t axles = int64_t(wagons) * 4;
    return axles < 300 ? 0 : axles < 400 ? 1 : 2;
}

}  // namespace

int64_t TailWaitMs(int wagons) {
    constexpr int64_t waits[] = {65000, 78000, 104000};
    return waits[LengthClass(wagons)];
}

double TailTolerance(int wagons) {
    constexpr double tolerances[] = {0.31, 0.51, 0.71};
    return tolerances[LengthClass(wagons)];
}

// Keeps both pointers without owning them. Channels stays empty until Bind or Register, so Lookup
// fails and updates do nothing before that.
TDiagnosticInfo::TDiagnosticInfo(const app::TVoktSettings* settings, stand::TVOKT* stand)
    : Stand(stand), Settings(settings) {}

// Uses subscribedTo_ and not Stand, because Bind can change Stand without moving the subscription.
// The subscribed stand must still exist at this point.
TDiagnosticInfo::~TDiagnosticInfo() {
    if (subscribedTo_)
        subscribedTo_->RemoveChannelSubscriber(&ChannelUpdateOf, this);
}

// Rebuilds one record per channel, which drops all earlier results and invalidates pointers
// obtained from FindChannel. A null stand leaves no records.
void TDiagnosticInfo::Bind(stand::TVOKT* stand) {
    Channels.clear();
    Stand = stand;
    if (!Stand)
        return;
    for (int c = 0; c < Stand->ControllerCount(); ++c) {
        const stand::TController* controller = Stand->GetController(c);
        for (int ch = 0; controller && ch < controller->ChannelCount(); ++ch)
            Channels.push_back(std::make_unique<TChannelDiagnostic>(c, ch));
    }
}

void TDiagnosticInfo::SetSettings(const app::TVoktSettings* settings) { Settings = settings; }

// Removing the old subscription first lets this be called again without a second callback per
// update.
void TDiagnosticInfo::Register() {
    if (subscribedTo_)
        subscribedTo_->RemoveChannelSubscriber(&ChannelUpdateOf, this);
    subscribedTo_ = nullptr;
    Bind(Stand);
    if (!Stand)
        return;
    Stand->AddChannelSubscriber(&ChannelUpdateOf, this);
    subscribedTo_ = Stand;
}

// The plain-function form of ChannelUpdate for the subscriber list; self must be the
// TDiagnosticInfo given to AddChannelSubscriber, since the cast is unchecked.
bool TDiagnosticInfo::ChannelUpdateOf(void* self, int controller, int channel) {
    return static_cast<TDiagnosticInfo*>(self)->ChannelUpdate(controller, channel);
}

TChannelDiagnostic* TDiagnosticInfo::FindChannel(int controller, int channel) const {
    for (const auto& d : Channels)
        if (d->ControllerIndex == controller && d->ChannelIndex == channel)
            return d.get();
    return nullptr;
}

// Sets ch and d together or leaves both null. Success also means that Settings is present, which
// the callers then use without a test of their own.
bool TDiagnosticInfo::Lookup(int controller, int channel, stand::TChannel*& ch, TChannelDiagnostic*& d) const {
    ch = nullptr;
    d = nullptr;
    if (!Stand || !Settings)
        return false;
    stand::TChannel* found = Stand->GetChannel(controller, channel);
    TChannelDiagnostic* record = found ? FindChannel(controller, channel) : nullptr;
    if (!record)
        return false;
    ch = found;
    d = record;
    return true;
}

// Returns false, with nothing changed, for an unknown code or channel. The old mode and the tail
// pressure are read first, because the steps below still need them after Mode has been
// overwritten.
bool TDiagnosticInfo::SetMode(int mode, int controller, int channel, bool keepCorrection, bool noCorrection) {
    stand::TChannel* ch = nullptr;
    TChannelDiagnostic* d = nullptr;
    const int code = ModeCode(mode);
    if (!app::IsModeCode(code) || !Lookup(controller, channel, ch, d))
        return false;
    const int64_t now = Now();
    const int old = ModeCode(d->Mode);
    const double tail = ch->Blocks.Tail.Filtered();

    if (code == app::modPresented) {
        d->ResetAll();
        ch->Regulator.SetOutput(Settings->VexPorog);
    }

    // The wave of an integrity check or a sensitive-brake search may still be
    // on its way when the next mode begins.
    d->IntegrityMark = NoTick;
    d->FeelingMark = NoTick;
    if (old == app::modIntegrality)
        d->IntegrityMark = now;
    else if (old == app::modFeeling)
        d->FeelingMark = now;
    if (code == app::modIntegrality)
        d->IntegrityMark = now;
    d->WaveStage = 0;

    if (old == app::modBraking) {
        const double target = d->Target(app::modBraking);
        // The lower of tail pressure and braking target, if the tail reads above zero: tail 3.4
        // with target 3.6 gives 3.4, tail 0 gives 3.6. ChannelUpdate sets TailRecovered once the
        // tail is more than 0.2 above it.
        d->BrakeRef = tail > 0 && tail < target ? tail : target;
        d->TailRecovered = 0;
    }

    // Inside an algorithm PrevMode keeps the mode to return to.
    if (!d->Algoritm.IsRunning())
        d->PrevMode = d->Mode;
    d->Mode = code == app::modNone ? ModeNoneByte : uint8_t(code);
    d->ModeStartTick = now;
    d->TailStartPress = tail;
    d->Changed = 1;

    // The density check measures what the pipe takes at the regulator's
    // present setting, so leaving it must not move the regulator either.
    const app::TVoktMode& row = d->Way.Mode(code);
    // A negative target in the row means the mode leaves the regulator as it is.
    if (row.Target >= 0 && old != app::modDensity) {
        stand::TTargetRequest request;
        request.Fast = code == app::modBlow || code == app::modBraking || code == app::modFeeling ||
                       code == app::modSlowBraking;
        request.Keep = keepCorrection;
        request.Target = row.Target;
        request.RiseRate = row.Rate1;
        request.FallRate = row.Rate2;
        request.NoCorrection = noCorrection;
        ch->SetTarget(request);
    }
    if (code == app::modDensity)
        d->DensityBuff.Reset();
    return true;
}

bool TDiagnosticInfo::ConditionHolds(int condition, const TChannelDiagnostic& d, const stand::TChannel& ch,
                                     const TStep& step, int64_t now) const {
    // Stability counts only after TimeStability seconds in the mode, so a reading still steady
    // from the mode before does not pass at once.
    const bool stableTime = now - d.ModeStartTick > Settings->TimeStability * 1000;
    const double target = d.Target(d.Mode);
    const double tail = ch.Blocks.Tail.Filtered();
    switch (condition) {
    case cndPreessStab: return ch.PressDevice.Stability.IsStable() && stableTime;
    case cndFlowStab: return ch.FlowDevice.Stability.IsStable() && stableTime;
    case cndEndMiStab: return ch.Blocks.Tail.Stability.IsStable() && stableTime;
    case cndHeadStab: return ch.Blocks.Head.Stability.IsStable() && stableTime;
    case cndWaintTime: return now - int64_t(step.StartTick) > int64_t(step.Param) * 1000;
    case cndCurrentPress: return std::fabs(ch.PressDevice.Filtered() - target) < Settings->PermissibleErrorAtm;
    // Holds on a 0.2 rise of the tail since the mode began or when the wait for the train length
    // is over, 78 s for 80 wagons, so a tail that does not rise cannot hold this condition back
    // beyond that.
    case cndEndPressByTime:
        return d.Way.Wagons <= 0 || tail >= d.TailStartPress + 0.2 ||
               now - d.ModeStartTick > TailWaitMs(d.Way.Wagons);
    case cndCurrentPressEndMi: return std::fabs(tail - target) < TailTolerance(d.Way.Wagons);
    case cndCurrentPressHeadMi:
        return std::fabs(ch.Blocks.Head.Filtered() - target) < Settings->PermissibleErrorAtm;
    case cndFlowStandBy:
        return d.FlowHistory.RoseBy(Settings->FlowThreshold(ModeCode(d.Mode)), FlowWindowMs(),
                                    ch.FlowDevice.Filtered());
    case cndEndStandBy: return ch.Blocks.Tail.StendBy.WaveTime > 0;
    case cndHeadStandBy: return ch.Blocks.Head.StendBy.WaveTime > 0;
    default: return false;
    }
}

bool TDiagnosticInfo::RunSteps(int controller, int channel) {
    stand::TChannel* ch = nullptr;
    TChannelDiagnostic* d = nullptr;
    if (!Lookup(controller, channel, ch, d))
        return false;
    TChannalAlgoritm& a = d->Algoritm;

    // PrevMode is saved before the first SetMode, which leaves it alone while the algorithm runs;
    // that is how the channel gets back to this mode at the end.
    if (a.State == asStarted) {
        a.State = asRunning;
        a.StepIndex = 0;
        d->PrevMode = d->Mode;
        if (a.IsRunning())
            SetMode(a.Steps[0].Mode, controller, channel, false, false);
    }

    if (!a.IsRunning()) {
        if (a.StepCount() == 0)
            return false;
        // A timed-out algorithm already took the channel back when it timed
        // out; switching again would put it into the failed step's mode.
        const bool timedOut = a.State == asTimedOut;
        a.Clear();
        if (!timedOut)
            SetMode(d->PrevMode, controller, channel, false, false);
        return false;
    }

    const int64_t now = Now();
    const TStep& step = a.Steps[size_t(a.StepIndex)];
    bool ok = false;
    // A step passes when one of its slots holds, and a slot holds when each condition in its mask
    // does; an empty slot does not pass. The time limit is tested ahead of the conditions, so a
    // late step times out even if they hold.
    for (int slot = 0; slot < GroupSlots && !ok; ++slot) {
        const uint16_t mask = step.Groups[size_t(slot)];
        ok = mask != 0;
        // On timeout ok is still true from the non-empty first slot, which carries control to
        // NextStep; that returns false, and the channel goes back to PrevMode. The next call
        // clears the steps.
        if (now - int64_t(step.StartTick) > int64_t(step.TimeLimit) * 1000) {
            a.State = asTimedOut;
            break;
        }
        for (int j = 0; j < ConditionCount && ok; ++j) {
            if (!(mask & (1u << j)))
                continue;
            ok = !(ConditionNeedsBlocks(j) && !ch->UseBlocks) && ConditionHolds(j, *d, *ch, step, now);
        }
    }
    if (!ok)
        return false;
    if (a.NextStep()) {
        // NextStep has already moved StepIndex, so this is the new step's mode.
        SetMode(a.Steps[size_t(a.StepIndex)].Mode, controller, channel, false, false);
        return true;
    }
    SetMode(d->PrevMode, controller, channel, false, false);
    return false;
}

}  // namespace algo
