/*
 * Passes one channel's mode requests to the diagnostics engine and keeps the stand channel's
 * polling flag in step with them. The mode is not stored here but read back from the diagnostics
 * on each call. Ending has two stages: SetMode hands over the base pressure, and Release, tried at
 * once, has to be repeated until that set-point has left.
 */
#include "deskcore/ChannelTest.h"

#include "algo/Diagnostic.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

namespace desk {

TChannelTest::TChannelTest(algo::TDiagnosticInfo& diagnostics, stand::TVOKT& stand, int controller, int channel,
                           double basePressure)
    : diagnostics_(diagnostics), stand_(stand), controller_(controller), channel_(channel),
      basePressure_(basePressure) {}

stand::TChannel* TChannelTest::StandChannel() const {
    return stand_.GetChannel(controller_, channel_);
}

int TChannelTest::Mode() const {
    const algo::TChannelDiagnostic* d = diagnostics_.FindChannel(controller_, channel_);
    if (!d || d->Mode == algo::ModeNoneByte)
        return app::modNone;
    return d->Mode;
}

bool TChannelTest::IsBusy() const {
    return app::IsBusyMode(Mode());
}

int TChannelTest::SetMode(int mode) {
    stand::TChannel* ch = StandChannel();
    if (!ch || mode == Mode())
        return Mode();
    // Must be read before the diagnostics take the new mode: IsBusy looks at the live mode, which
    // no longer shows the train afterwards.
    const bool ending = mode == app::modNone && IsBusy();
    if (mode == app::modPresented) {
        releasing_ = false;
        ch->Active = 1;
        beginTick_ = int64_t(platform::GetTick64());
    }
    if (!diagnostics_.SetMode(mode, controller_, channel_, false, false))
        return Mode();
    if (ending) {
        Diagnostic = false;
        beginTick_ = -1;
        stand::TTargetRequest request;
        request.Target = basePressure_;
        ch->SetTarget(request);
        releasing_ = true;
        Release();
    }
    return Mode();
}

bool TChannelTest::StartSearch(const std::function<bool()>& start) {
    const bool before = Diagnostic;
    Diagnostic = true;
    const bool started = start();
    if (!started)
        Diagnostic = before;
    return started;
}

void TChannelTest::Release() {
    stand::TChannel* ch = StandChannel();
    if (!releasing_ || !ch)
        return;
    // An emulated stand has no controller to take the set-point.
    if (ch->Regulator.SendSetpoints && !stand_.VoktEmul)
        return;
    releasing_ = false;
    // A channel that is busy again by now stays on the polling list.
    if (!IsBusy())
        ch->Active = 0;
}

}  // namespace desk
