/*
 * Holds the rules behind a pressure terminal: checking a typed set-point, spacing the presets,
 * stepping a ramp between two limits, and borrowing the stand while the terminal is open. The link
 * installs its handlers in Connect, notes which channels it commands or switches, and uses those
 * notes in Disconnect to send the channels to the base pressure. Channels it had switched on stay
 * polled after that, so Releasing has to be called until it returns false.
 */
#include "service/TerminalRules.h"

#include <algorithm>
#include <cmath>

#include "app/Vocabulary.h"

namespace service {

namespace {
constexpr int MpaUnit = 1;
}

// A refusal returns the error text with a default request, so the caller must look at the error
// before using the request.
TSetPressure ParseSetPressure(int unit, const std::string& press, const std::string& up, const std::string& down) {
    const std::optional<double> p = app::TryParseFloat(press);
    const std::optional<double> u = app::TryParseFloat(up);
    const std::optional<double> d = app::TryParseFloat(down);
    // Rates must be positive and the target a pressure a regulator can hold.
    if (!p || !u || !d || *u <= 0 || *d <= 0 || *p < 0) return {"Не корректные данные", {}};
    TSetPressure out;
    out.Request.Fast = true;
    out.Request.Keep = true;
    out.Request.Target = app::FromDisplayUnit(unit, *p);
    out.Request.RiseRate = *u;
    out.Request.FallRate = *d;
    out.Request.NoCorrection = false;
    // Checked after the conversion because the limit of 10 is in the stand's unit, not in the one
    // the operator typed.
    if (out.Request.Target > 10.0) return {"Не корректные данные", {}};
    return out;
}

double UnitStep(int unit) { return unit == MpaUnit ? 0.1 : 1.0; }

// Gives seven captions, from zero to six steps: 0 to 0.6 for unit 1 and 0 to 6 for other units.
std::vector<std::string> PresetCaptions(int unit) {
    std::vector<std::string> out;
    const double step = UnitStep(unit);
    // Rounded to tenths: 3 × 0.1 is not 0.3 in binary.
    for (int i = 0; i <= 6; ++i) out.push_back(app::FormatFloat(std::round(i * step * 10.0) / 10.0));
    return out;
}

// Moves the pressure one step and turns at a limit, returning that limit exactly and true. The
// caller keeps rampUp between calls. Rising from 4.9 by 0.2 with max 5 gives 5.1, so the result is
// 5 and the next call falls. A start beyond the limit ahead is pulled to it at once.
TRampStep RampTick(double press, double min, double max, double up, double down, bool& rampUp) {
    if (rampUp && press <= max) press += up;
    else if (!rampUp && press >= min) press -= down;
    // Sums of decimal steps drift: compare with a little slack.
    constexpr double eps = 1e-9;
    if (rampUp && press >= max - eps) {
        rampUp = false;
        return {max, true};
    }
    if (!rampUp && press <= min + eps) {
        rampUp = true;
        return {min, true};
    }
    return {press, false};
}

TTerminalLink::TTerminalLink(stand::TVOKT& stand, double basePressure, HasTrainFn hasTrain)
    : stand_(stand), basePressure_(basePressure), hasTrain_(std::move(hasTrain)) {}

TTerminalLink::~TTerminalLink() { Disconnect(); }

void TTerminalLink::Connect(THandlers handlers) {
    // A second Connect would save the terminal's own handlers as the earlier ones.
    if (connected_) return;
    handlers_ = std::move(handlers);
    savedCommandReply_ = stand_.OnCommandReply;
    savedBlockIdentity_ = stand_.OnBlockIdentity;
    savedStatusText_ = stand_.OnStatusText;
    stand_.SetOnCommandReply(handlers_.OnCommandReply);
    stand_.SetOnBlockIdentity(handlers_.OnBlockIdentity);
    stand_.SetOnStatusText(handlers_.OnStatusText);
    if (handlers_.ChannelSubscriber) stand_.AddChannelSubscriber(handlers_.ChannelSubscriber, handlers_.Owner);
    if (handlers_.BlockSubscriber) stand_.AddBlockSubscriber(handlers_.BlockSubscriber, handlers_.Owner);
    connected_ = true;
}

void TTerminalLink::Disconnect() {
    if (!connected_) return;
    connected_ = false;
    stand_.SetReadStatus(false);
    // Nobody else answers commands or block identities: those hooks stay empty.
    stand_.SetOnCommandReply({});
    stand_.SetOnBlockIdentity({});
    stand_.SetOnStatusText(savedStatusText_);
    // Removal passes the same subscriber and owner as Connect did, so handlers_ must stay
    // unchanged while connected.
    if (handlers_.ChannelSubscriber) stand_.RemoveChannelSubscriber(handlers_.ChannelSubscriber, handlers_.Owner);
    if (handlers_.BlockSubscriber) stand_.RemoveBlockSubscriber(handlers_.BlockSubscriber, handlers_.Owner);

    for (const auto& [c, k] : driven_) {
        stand::TChannel* ch = stand_.GetChannel(c, k);
        // A channel with a train keeps its set-point, since the base pressure would act on that
        // train's brakes.
        if (!ch || (hasTrain_ && hasTrain_(c, k))) continue;
        stand::TTargetRequest r;
        r.Target = basePressure_;
        ch->SetTarget(r);
    }
    driven_.clear();
    for (const auto& [where, before] : activeBefore_) {
        stand::TChannel* ch = stand_.GetChannel(where.first, where.second);
        if (!ch || before || (hasTrain_ && hasTrain_(where.first, where.second))) continue;
        // Switched on by the terminal: polled until the base pressure has left.
        ch->Active = 1;
        releasing_.push_back(where);
    }
    activeBefore_.clear();
}

void TTerminalLink::SetTarget(int controller, int channel, const stand::TTargetRequest& request) {
    stand::TChannel* ch = stand_.GetChannel(controller, channel);
    if (!ch) return;
    driven_.insert({controller, channel});
    ch->SetTarget(request);
}

void TTerminalLink::SetActive(int controller, int channel, bool on) {
    stand::TChannel* ch = stand_.GetChannel(controller, channel);
    if (!ch) return;
    const std::pair<int, int> where{controller, channel};
    const bool known = std::any_of(activeBefore_.begin(), activeBefore_.end(),
                                   [&](const auto& e) { return e.first == where; });
    // Only the state before the first switch is kept. After on, off, on the record still says what
    // the channel was before the terminal touched it.
    if (!known) activeBefore_.push_back({where, ch->Active.load()});
    ch->Active = on ? 1 : 0;
}

// Not a plain query: each call also switches off the channels that have finished and drops them
// from the list.
bool TTerminalLink::Releasing() {
    std::erase_if(releasing_, [this](const std::pair<int, int>& where) {
        stand::TChannel* ch = stand_.GetChannel(where.first, where.second);
        if (!ch) return true;
        // While the set-point is still to be sent, the channel must stay active. An emulated stand
        // does not wait for this.
        if (ch->Regulator.SendSetpoints && !stand_.VoktEmul) return false;
        ch->Active = 0;
        return true;
    });
    return !releasing_.empty();
}

}  // namespace service
