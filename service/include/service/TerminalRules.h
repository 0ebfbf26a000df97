#pragma once
// The service terminal's rules without a window: what "Установить давление"
// accepts, the preset captions, the ramp's steps, and the link to the stand
// while the terminal is open (its hooks in place of the main window's, and
// the channels it drove left at the base pressure when it closes).
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "stand/Vokt.h"

namespace service {

// "Установить давление": Press (display unit), Up and Down must be numbers.
struct TSetPressure {
    std::string Error;  // "Не корректные данные" or empty
    stand::TTargetRequest Request;
};
TSetPressure ParseSetPressure(int unit, const std::string& press, const std::string& up, const std::string& down);

// The pressure step of the display unit: 1 for "Атм" and "Бар", 0.1 for "МПа".
double UnitStep(int unit);
// The seven preset captions, 0 ... 6 steps.
std::vector<std::string> PresetCaptions(int unit);

// The ramp of one panel between Min and Max. RampUp is shared by all panels.
struct TRampStep {
    double Press = 0;
    bool Hold = false;  // an end was reached: wait before the next tick
};
// Min must lie below Max.
constexpr const char* BadRampText = "Неверные значения Минимума и Максимума";
TRampStep RampTick(double press, double min, double max, double up, double down, bool& rampUp);

// The terminal's place on the stand while it is open.
class TTerminalLink {
public:
    struct THandlers {
        std::function<void(int)> OnCommandReply;
        std::function<void(int, int, int)> OnBlockIdentity;
        std::function<void(const std::string&)> OnStatusText;
        stand::TChannelSubscriber ChannelSubscriber = nullptr;
        stand::TBlockSubscriber BlockSubscriber = nullptr;
        void* Owner = nullptr;
    };
    using HasTrainFn = std::function<bool(int, int)>;

    // basePressure: where a driven channel is left (PressAfterCloseTrain).
    TTerminalLink(stand::TVOKT& stand, double basePressure, HasTrainFn hasTrain = {});
    ~TTerminalLink();
    TTerminalLink(const TTerminalLink&) = delete;
    TTerminalLink& operator=(const TTerminalLink&) = delete;

    // Saves the stand's three hooks and puts the terminal's in their place.
    void Connect(THandlers handlers);
    // Gives the hooks back, sends every driven channel without a train to
    // the base pressure; channels the terminal switched on stay polled until
    // that set-point has left (Release).
    void Disconnect();
    bool Connected() const { return connected_; }

    // Every set-point and channel switch of the terminal goes through here,
    // so the way out knows what it touched.
    void SetTarget(int controller, int channel, const stand::TTargetRequest& request);
    void SetActive(int controller, int channel, bool on);

    // True while a channel switched on by the terminal still waits for its
    // last set-point to leave; lets the others go.
    bool Releasing();

private:
    stand::TVOKT& stand_;
    double basePressure_;
    HasTrainFn hasTrain_;
    THandlers handlers_;
    std::function<void(int)> savedCommandReply_;
    std::function<void(int, int, int)> savedBlockIdentity_;
    std::function<void(const std::string&)> savedStatusText_;
    bool connected_ = false;
    std::set<std::pair<int, int>> driven_;
    // The Active flag of each channel before the terminal first switched it.
    std::vector<std::pair<std::pair<int, int>, uint8_t>> activeBefore_;
    std::vector<std::pair<int, int>> releasing_;
};

}  // namespace service
