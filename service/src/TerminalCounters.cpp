/*
 * Keeps the terminal's link statistics, counting failed requests and the rate of fresh readings,
 * and checks and words the link test.
 */
#include "service/TerminalCounters.h"

#include "app/Vocabulary.h"
#include "stand/Vokt.h"

namespace service {

void TChannelCounters::Update(double pressure, int lastLinkError) {
    ++Requests;
    // The first request is never counted as an error.
    if (Requests > 1 && pressure < -5) {
        ++Errors;
        LastError = app::HdlcResultName(lastLinkError);
    }
}

// A repeated time stamp leaves the rate as it was, and the first one only sets the starting point.
// Changes 250 ms apart give 1000 / 250 = 4.
void TReadingRate::Update(uint64_t lastTime, uint64_t now) {
    if (lastTime == lastTime_) return;
    if (lastTime_ != 0 && now > changedAt_) rate_ = 1000.0 / double(now - changedAt_);
    lastTime_ = lastTime;
    changedAt_ = now;
}

TLinkTestChannel ParseLinkTestChannel(const stand::TVOKT& stand, const std::string& controller,
                                      const std::string& channel) {
    const std::optional<long long> c = app::TryParseInt(controller);
    const std::optional<long long> k = app::TryParseInt(channel);
    if (!c || !k || *c < 0 || *c >= stand.ControllerCount() || *k < 1 ||
        !stand.GetChannel(int(*c), int(*k - 1)))
        return {"ВВедены некорректные данные"};
    return {{}, int(*c), int(*k - 1)};
}

std::string LinkTestText(int sent, int ok, double percent) {
    // The loss comes from percent, not from the two counts.
    return "Отправленно посылок  " + std::to_string(sent) + " ;получено ответов  " + std::to_string(ok) +
           " \n\r     Процент потерь пакетов " + app::FormatFixed(100.0 - percent, 2) + " %";
}

}  // namespace service
