/*
 * Sends commands to a controller and turns the replies into text for the terminal. A command wait
 * queues one command and is polled until a reply or a time-out; neither call blocks. The flowmeter
 * binding builds on it, sending one bind command after another with a settling pause after each,
 * and its caller has to keep polling until it returns false.
 */
#include "service/TerminalCommands.h"

#include <algorithm>

#include "app/Vocabulary.h"
#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/ControllerCommands.h"

namespace service {

// Keeps the controller's address, so the controller must outlive the wait. Queueing again replaces
// the wait in progress.
void TCommandWait::Queue(stand::TController& controller, uint8_t command, const std::vector<uint8_t>& data,
                         uint64_t now, uint64_t waitMs) {
    controller.TakeReply();  // an old answer must not pass for this one
    controller.QueueCommand(command, data);
    controller_ = &controller;
    start_ = now;
    wait_ = waitMs;
}

// The reply is looked at before the clock, so an answer found at a late poll still counts. The
// outcome is returned once; after that, and before any Queue, the result is nullopt.
std::optional<TCommandOutcome> TCommandWait::Poll(uint64_t now) {
    if (!controller_) return std::nullopt;
    stand::TCommandReply reply = controller_->TakeReply();
    if (reply.HasReply) {
        controller_ = nullptr;
        return TCommandOutcome{true, reply.Result, std::move(reply.Bytes)};
    }
    if (now - start_ <= wait_) return std::nullopt;
    controller_ = nullptr;
    return TCommandOutcome{false, NoAnswer, {}};
}

std::optional<double> ParseThreshold(const std::string& text) {
    const std::optional<double> value = app::TryParseFloat(text);
    // Written as a negated comparison so that NaN is refused too.
    if (!value || !(*value >= 0)) return std::nullopt;
    return value;
}

// The threshold passes through the regulator's correction before it is coded, then goes out high
// byte first: a code of 0x1234 becomes 0x12, 0x34.
std::vector<uint8_t> VexThresholdData(const stand::TChannel& regulator, double threshold) {
    const uint16_t code = stand::ValueCode(regulator.Regulator.Correlator.Apply(threshold));
    return {uint8_t(code >> 8), uint8_t(code & 0xFF)};
}

std::string VexThresholdText(double threshold, const TCommandOutcome& outcome) {
    const std::string name = app::HdlcResultName(outcome.Result);
    if (!outcome.Answered || outcome.Result < 0) return "Не удалось :" + name;
    return "Изменён порог ИТВ" + app::FormatFixed(threshold, 3) + " :" + name;
}

std::vector<std::string> FlowmeterLines(const TCommandOutcome& outcome) {
    if (!outcome.Answered || outcome.Result < 0 || outcome.Bytes.empty())
        return {"Не удалось считать привязанные расходомеры:" + app::HdlcResultName(outcome.Result)};
    std::vector<std::string> lines;
    // Bit n - 1 of the first byte stands for line n: a byte of 5 marks 1 and 3 as "OK".
    for (int n = 1; n <= 5; ++n)
        lines.push_back("Канал №" + std::to_string(n) + ":" + ((outcome.Bytes[0] >> (n - 1)) & 1 ? "OK" : "----"));
    return lines;
}

TFlowmeterBinding::TFlowmeterBinding(stand::TController& controller, stand::TChannel& channel, int channelNumber)
    : controller_(controller), channel_(channel), channelNumber_(channelNumber) {}

void TFlowmeterBinding::Start(uint64_t now) {
    done_ = false;
    flowmeter_ = 0;
    worstLink_ = 0;
    Next(now);
}

// The number is raised before sending, so Start's 0 makes the first command carry 1.
void TFlowmeterBinding::Next(uint64_t now) {
    ++flowmeter_;
    settling_ = false;
    wait_.Queue(controller_, cmdBindFlowmeter, {uint8_t(flowmeter_), uint8_t(channelNumber_)}, now, BindWaitMs);
}

// True means keep polling. A refused or unanswered command ends the run at once, leaving the later
// flowmeters unasked.
bool TFlowmeterBinding::Poll(uint64_t now, std::vector<std::string>& log) {
    if (done_) return false;
    if (settling_) {
        // The lowest link error over all the pauses is kept, so one negative value in any of them
        // turns the final line into "Не удалось", though the remaining flowmeters are still sent
        // their commands.
        worstLink_ = std::min(worstLink_, channel_.LastLinkError);
        if (now < settleUntil_) return true;
        if (flowmeter_ < 5) {
            Next(now);
            return true;
        }
        done_ = true;
        log.push_back(worstLink_ < 0 ? "Не удалось" : "Привязан");
        return false;
    }
    const std::optional<TCommandOutcome> outcome = wait_.Poll(now);
    if (!outcome) return true;
    // The link reports a time-out as a negative result: no answer either way.
    if (!outcome->Answered || outcome->Result < 0) {
        log.push_back(std::to_string(flowmeter_) + "- не удалось");
        done_ = true;
        return false;
    }
    settling_ = true;
    settleUntil_ = now + 500;
    return true;
}

}  // namespace service
