#pragma once
// The service terminal's controller commands: the VEX threshold, reading and
// binding the flowmeters. A command is queued for the polling thread and its
// answer is looked for on each call of Poll, from whatever timer or update
// the caller has; nothing here waits.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace stand { class TController; class TChannel; }

namespace service {

constexpr uint8_t cmdVexThreshold = 0x21;
constexpr uint8_t cmdReadFlowmeters = 0xA9;
constexpr uint8_t cmdBindFlowmeter = 0xAA;
constexpr uint64_t ShortWaitMs = 1000;
constexpr uint64_t BindWaitMs = 5000;
constexpr int NoAnswer = -2;  // the link's time-out code

struct TCommandOutcome {
    bool Answered = false;
    int Result = -10;
    std::vector<uint8_t> Bytes;
};

// One queued command and its wait.
class TCommandWait {
public:
    void Queue(stand::TController& controller, uint8_t command, const std::vector<uint8_t>& data,
               uint64_t now, uint64_t waitMs);
    // The outcome once the answer came or the wait ran out; nothing before.
    std::optional<TCommandOutcome> Poll(uint64_t now);
    bool Waiting() const { return controller_ != nullptr; }

private:
    stand::TController* controller_ = nullptr;
    uint64_t start_ = 0;
    uint64_t wait_ = 0;
};

// The threshold typed in atmospheres; none for text that is no number ≥ 0.
std::optional<double> ParseThreshold(const std::string& text);
// The threshold as the regulator channel's raw code, high byte first.
std::vector<uint8_t> VexThresholdData(const stand::TChannel& regulator, double threshold);
std::string VexThresholdText(double threshold, const TCommandOutcome& outcome);
// The log lines of a flowmeter read: one per channel, or the failure.
std::vector<std::string> FlowmeterLines(const TCommandOutcome& outcome);

// Binding the five flowmeters to one channel, one after another; each answer
// is followed by a 500 ms look at the channel's link errors.
class TFlowmeterBinding {
public:
    TFlowmeterBinding(stand::TController& controller, stand::TChannel& channel, int channelNumber);
    void Start(uint64_t now);
    // Advances the binding; its log lines are appended to `log`. False once done.
    bool Poll(uint64_t now, std::vector<std::string>& log);
    bool Done() const { return done_; }

private:
    void Next(uint64_t now);

    stand::TController& controller_;
    stand::TChannel& channel_;
    int channelNumber_;
    TCommandWait wait_;
    int flowmeter_ = 0;
    uint64_t settleUntil_ = 0;
    bool settling_ = false;
    int worstLink_ = 0;
    bool done_ = true;
};

}  // namespace service
