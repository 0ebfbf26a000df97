#pragma once
// The stand self-check: one channel driven by hand through trial, charging,
// a braking step and release, each change followed by a settling time after
// which the engineer reads the pipe with an outside gauge. The checked
// channel is the stand's only active channel while the check runs; ending
// the check gives every channel back the activity it had.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stand { class TVOKT; struct TTargetRequest; }

namespace service {

enum class TCheckAction { Testing, Load, Break, FurLought };

// One set-point of an action (МПа) and the time to wait after it.
struct TCheckStep {
    double PressureMpa = 0;
    int WaitMs = 0;
};

struct TCheckPlan {
    std::vector<TCheckStep> Steps;
    std::string Message;  // shown when the action ends; empty: none
};

constexpr double CheckRate = 0.2;  // МПа per 10 s, as the set-point is given

// Travel time of a pressure change in ms, from МПа values; halves to even.
int TravelTime(bool falling, double fromMpa, double toMpa, double rate = CheckRate);
TCheckPlan CheckPlan(TCheckAction action, double chargeMpa, double brakeMpa);
// Self-check pressures are always МПа, whatever unit the station displays.
double MpaToAtm(double mpa);
// "Коэффициент потери данных N%." for a link test's success percentage.
std::string LossText(double percent);

struct TCheckedChannel {
    int Controller = -1;
    int Channel = -1;
};

class TSelfCheck {
public:
    using HasTrainFn = std::function<bool(int controller, int channel)>;
    using SetTargetFn = std::function<void(int controller, int channel, const stand::TTargetRequest&)>;

    TSelfCheck(stand::TVOKT& stand, HasTrainFn hasTrain, SetTargetFn setTarget = {});
    ~TSelfCheck();  // ends a running check
    TSelfCheck(const TSelfCheck&) = delete;
    TSelfCheck& operator=(const TSelfCheck&) = delete;

    // Empty when the check started; otherwise why not. Pressures in МПа as
    // typed ("0,5"), parsed with either decimal separator.
    std::string Start(TCheckedChannel channel, const std::string& charge, const std::string& step);
    // Puts every channel's activity back as it was before the start.
    void End();
    bool Running() const { return checked_.has_value(); }
    double ChargePressure() const { return charge_; }
    double BrakePressure() const { return brake_; }

    // Sends one step's set-point to the checked channel.
    void SetPressure(double mpa);

private:
    stand::TVOKT& stand_;
    HasTrainFn hasTrain_;
    SetTargetFn setTarget_;
    std::optional<TCheckedChannel> checked_;
    std::vector<std::vector<uint8_t>> savedActive_;
    double charge_ = 0;
    double brake_ = 0;
};

}  // namespace service
