/*
 * Times a link test against the clock and passes its counts on to a handler. StartTest must run
 * first, because a Start of zero counts as neither running nor finished.
 */
#include "stand/LinkTest.h"

#include <utility>

#include "platform/Clock.h"

namespace stand {

bool TLinkTest::StartTest(int channel, int controller, TReportHandler onReport, int64_t durationMs) {
    Start = int64_t(platform::GetTick64());
    Duration = durationMs;
    OnReport = std::move(onReport);
    Channel = channel;
    Controller = controller;
    Sent = 0;
    Ok = 0;
    return true;
}

bool TLinkTest::Running() const {
    return Start > 0 && int64_t(platform::GetTick64()) - Start <= Duration;
}

bool TLinkTest::Finished() const { return !Running() && Start > 0; }

// Nothing sent gives 0 instead of a division by zero; 8 good of 10 give 80.
double TLinkTest::Percent() const { return Sent <= 0 ? 0.0 : Ok * 100.0 / Sent; }

void TLinkTest::Report(int sent, int ok) {
    Sent = sent;
    Ok = ok;
    if (OnReport) OnReport(Sent, Ok, Percent());
}

}  // namespace stand
