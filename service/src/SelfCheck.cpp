/*
 * Runs a pressure check on one channel with all the others switched off. Start saves every Active
 * flag of the stand and leaves only the checked channel on; End, also called by the destructor,
 * puts the flags back, so the stand must outlive a running check. Plans are lists of pressures in
 * MPa with times, and SetPressure converts such a pressure to atmospheres for the set-point.
 */
#include "service/SelfCheck.h"

#include <cmath>

#include "app/Vocabulary.h"
#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"

namespace service {

namespace {
constexpr int MpaUnit = 1;  // index of "МПа" among the pressure units
}

// The flag only picks the sign of the span, so it must match the real direction or the time comes
// out negative. Falling from 0.5 to 0.2 at a rate of 1 gives 0.3 * 10000 = 3000. The rate must not
// be zero.
int TravelTime(bool falling, double fromMpa, double toMpa, double rate) {
    const double span = falling ? fromMpa - toMpa : toMpa - fromMpa;
    return int(std::nearbyint(span / rate * 10000.0));
}

// The move back to the pressure to be measured gets 7000 on top of its travel time. With a charge
// of 0.5, a brake of 0.4 and a rate of 1, Break gets 1000 + 7000 = 8000.
TCheckPlan CheckPlan(TCheckAction action, double chargeMpa, double brakeMpa) {
    const std::string measure = "Произвести замер давления";
    switch (action) {
    case TCheckAction::Testing:
        return {{{0.0, 1000}, {chargeMpa, 0}}, ""};
    case TCheckAction::Load:
        return {{{0.2, TravelTime(true, chargeMpa, 0.2)},
                 {chargeMpa, TravelTime(false, 0.2, chargeMpa) + 7000}},
                measure};
    case TCheckAction::Break:
        return {{{brakeMpa, TravelTime(true, chargeMpa, brakeMpa) + 7000}}, measure};
    case TCheckAction::FurLought:
        return {{{chargeMpa, TravelTime(false, brakeMpa, chargeMpa) + 7000}}, measure};
    }
    return {};
}

double MpaToAtm(double mpa) { return app::FromDisplayUnit(MpaUnit, mpa); }

// Takes the share that arrived and shows the share lost: 97.6 leaves 2.4, shown as 2%.
std::string LossText(double percent) {
    return "Коэффициент потери данных " + std::to_string(int(std::nearbyint(100.0 - percent))) + "%.";
}

TSelfCheck::TSelfCheck(stand::TVOKT& stand, HasTrainFn hasTrain, SetTargetFn setTarget)
    : stand_(stand), hasTrain_(std::move(hasTrain)), setTarget_(std::move(setTarget)) {
    if (setTarget_) return;
    // The channel is looked up on each call, so a set-point for one that does not exist is
    // dropped.
    setTarget_ = [this](int c, int ch, const stand::TTargetRequest& r) {
        if (stand::TChannel* channel = stand_.GetChannel(c, ch)) channel->SetTarget(r);
    };
}

TSelfCheck::~TSelfCheck() { End(); }

// Each refusal comes before the first change to the stand. The step is subtracted from the charge
// to get the braking pressure.
std::string TSelfCheck::Start(TCheckedChannel which, const std::string& charge, const std::string& step) {
    if (Running()) return "Проверка уже идёт";
    stand::TChannel* channel = stand_.GetChannel(which.Controller, which.Channel);
    if (!channel) return "Канал не найден";
    if (hasTrain_ && hasTrain_(which.Controller, which.Channel))
        return "На канале поезд: проверка невозможна";
    charge_ = app::ParseFloat(charge, 0);
    brake_ = charge_ - app::ParseFloat(step, 0);

    savedActive_.clear();
    for (int c = 0; c < stand_.ControllerCount(); ++c) {
        stand::TController* controller = stand_.GetController(c);
        std::vector<uint8_t> flags;
        for (int k = 0; controller && k < controller->ChannelCount(); ++k) {
            stand::TChannel* ch = controller->GetChannel(k);
            flags.push_back(ch->Active.load());
            ch->Active = 0;
        }
        // Pushed even for a missing controller, as an empty list, so the outer index stays the
        // controller's index when End restores the flags.
        savedActive_.push_back(std::move(flags));
    }
    checked_ = which;
    // Must follow the loop, which has switched this channel off along with the rest.
    channel->Active = 1;
    channel->Pid.RunEnable = false;
    return {};
}

void TSelfCheck::End() {
    if (!Running()) return;
    checked_.reset();
    for (int c = 0; c < int(savedActive_.size()); ++c) {
        stand::TController* controller = stand_.GetController(c);
        for (int k = 0; controller && k < int(savedActive_[c].size()); ++k)
            if (stand::TChannel* ch = controller->GetChannel(k)) ch->Active = savedActive_[c][k];
    }
    savedActive_.clear();
}

void TSelfCheck::SetPressure(double mpa) {
    if (!checked_) return;
    stand::TTargetRequest r;
    r.Target = MpaToAtm(mpa);
    r.RiseRate = CheckRate;
    r.FallRate = CheckRate;
    setTarget_(checked_->Controller, checked_->Channel, r);
}

}  // namespace service
