#include "service/Calibration.h"

#include <cmath>
#include <cstdio>

#include "app/Vocabulary.h"
#include "curves/CurvesFactory.h"
#include "platform/Ini.h"
#include "stand/Channel.h"

namespace service {

std::vector<double> CalibrationTargets(const TCalibrationChoice& choice) {
    std::vector<double> targets{0.0};
    if (choice.Load) targets.push_back(app::ModeTarget(app::modLoad));
    if (choice.Braking) targets.push_back(app::ModeTarget(app::modBraking));
    if (choice.Blow) targets.push_back(app::ModeTarget(app::modBlow));
    return targets;
}

std::string ChannelSection(int controller, int channel) {
    return "Controler" + std::to_string(controller) + "_Channel" + std::to_string(channel);
}

TCalibration::TCalibration(stand::TChannel& channel, SetTargetFn setTarget)
    : channel_(channel), setTarget_(std::move(setTarget)) {
    if (!setTarget_) setTarget_ = [this](const stand::TTargetRequest& r) { channel_.SetTarget(r); };
}

void TCalibration::Start(const TCalibrationChoice& choice, uint64_t now) {
    choice_ = choice;
    targets_ = CalibrationTargets(choice);
    error_.clear();
    // The fit needs the raw reading, and a set-point correction chasing that
    // reading would move the pipe off the commanded pressure we fit against.
    channel_.PressDevice.Correlator.Enabled = false;
    channel_.Pid.RunEnable = false;
    points_.Clear();
    sum_ = 0;
    count_ = 0;
    PointIndex = 0;
    CalState = 0;
    stateStart_ = now;
    stateEntered_ = now;
    waitLimit_ = SettleMs;
}

void TCalibration::Command(double target) {
    stand::TTargetRequest r;
    r.Fast = false;
    r.Target = target;
    r.RiseRate = 1;
    r.FallRate = 1;
    // While measuring, leave both corrections off (Keep); the closing set-point
    // switches them on again as any other set-point does.
    r.Keep = Running();
    setTarget_(r);
}

void TCalibration::OnChannelUpdate(uint64_t now) {
    Update(channel_.PressDevice.LastValue, channel_.FlowDevice.LastValue, now);
}

// One state of the run; true when the state is done.
bool TCalibration::Step(double p, double f, uint64_t now) {
    const uint64_t inState = now - stateStart_;
    switch (CalState) {
    case 0: {
        if (PointIndex >= int(targets_.size())) {
            PointIndex = -1;
            if (choice_.ZeroAtEnd) Command(0.0);
            Fit();
            return false;
        }
        const double t = targets_[PointIndex];
        waitLimit_ = uint64_t(std::llround(std::fabs(p - t))) * 1000;
        Command(t);
        return true;
    }
    case 1:
        return inState > waitLimit_;
    case 2:
        if (f > choice_.FlowThreshold) {
            stateStart_ = now;
            return false;
        }
        return inState > SettleMs;
    case 3:
        if (f > choice_.FlowThreshold) {
            sum_ = 0;
            count_ = 0;
            stateStart_ = now;
            return false;
        }
        if (p >= 0) {
            sum_ += p;
            ++count_;
        }
        return inState > SettleMs;
    default: {
        const double t = targets_[PointIndex];
        if (count_ == 0) {
            char text[96];
            std::snprintf(text, sizeof text, "не удалось получить точку %f", t);
            Fail(text);
            return false;
        }
        // The reading is the converter side, the commanded pressure the
        // reference: the curve then maps what the sensor says to the truth.
        points_.Add({sum_ / count_, t});
        sum_ = 0;
        count_ = 0;
        return true;
    }
    }
}

void TCalibration::Update(double pressure, double flow, uint64_t now) {
    if (!Running()) return;
    const bool done = Step(pressure, flow, now);
    if (!Running()) return;
    // Measured from entering the state: the settling timer restarts with
    // every burst of flow, so a leak that never settles would otherwise keep
    // the run going for ever.
    if (now - stateEntered_ > StateLimitMs) {
        Fail("Не удалось стабилизироваться");
        return;
    }
    if (!done) return;
    const bool zeroSettled = PointIndex == 0 && CalState == 2;
    if (CalState == 4 || zeroSettled) {
        CalState = 0;
        sum_ = 0;
        count_ = 0;
        ++PointIndex;
    } else {
        ++CalState;
    }
    stateStart_ = now;
    stateEntered_ = now;
    waitLimit_ = SettleMs;
}

void TCalibration::Fit() {
    PointIndex = -1;
    auto factory = std::make_unique<curves::TCurvesAprox>();
    factory->Level = 2;
    for (const curves::TPoint& p : points_.Items()) factory->Points.Add(p);
    factory->Points.Sort();
    std::optional<curves::TCurveList> list = factory->BuildCurves();
    channel_.PressDevice.Correlator.Enabled = true;
    if (!list) {
        error_ = "Не удалось получить каллибровку";
        return;
    }
    channel_.PressDevice.Correlator.SetFactory(std::move(factory));
    channel_.PressDevice.Correlator.SetCurves(std::move(*list));
    Saved = false;
}

void TCalibration::Fail(const std::string& text) {
    error_ = text;
    // Nothing half-way: the old curve stays, and the pipe is let down rather
    // than left at whatever set-point the run had reached.
    PointIndex = -1;
    Command(0.0);
    channel_.PressDevice.Correlator.Enabled = true;
    sum_ = 0;
    count_ = 0;
}

void TCalibration::Stop() {
    if (!Running()) return;
    PointIndex = -1;
    Command(0.0);
    channel_.PressDevice.Correlator.Enabled = true;
    sum_ = 0;
    count_ = 0;
}

int TCalibration::OverallPercent() const {
    if (!Running() || targets_.empty()) return 0;
    return int(std::lround(100.0 / double(targets_.size()) * PointIndex));
}

int TCalibration::StatePercent(uint64_t now) const {
    if (!Running()) return 0;
    const uint64_t spent = now - stateEntered_;
    return spent >= StateLimitMs ? 100 : int(spent * 100 / StateLimitMs);
}

bool TCalibration::Save(platform::TIniFile& ini, int controller, int channel) {
    try {
        channel_.PressDevice.WriteSettings(ini, ChannelSection(controller, channel), PressurePrefix);
    } catch (const std::exception& e) {
        error_ = std::string("Не удалось сохранить калибровку: ") + e.what();
        return false;
    }
    Saved = true;
    return true;
}

void TCalibration::LoadSaved(const platform::TIniFile& ini, int controller, int channel) {
    channel_.PressDevice.ReadSettings(ini, ChannelSection(controller, channel), PressurePrefix);
}

}  // namespace service
