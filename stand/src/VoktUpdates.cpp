// The stand's side of the polling and radio threads' synchronised calls, and
// the subscriber rounds they trigger.
#include <algorithm>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

namespace stand {

namespace {

template <typename Entry>
void RemoveFirstOf(std::vector<Entry>& list, const void* owner) {
    const auto it = std::find_if(list.begin(), list.end(), [owner](const Entry& e) { return e.Owner == owner; });
    if (it != list.end()) list.erase(it);
}

}  // namespace

void TVOKT::AddChannelSubscriber(const void* owner, TChannelSubscriber fn) {
    std::lock_guard lock(SubscriberLock);
    channelSubscribers_.push_back({owner, std::move(fn)});
}

void TVOKT::RemoveChannelSubscriber(const void* owner) {
    std::lock_guard lock(SubscriberLock);
    RemoveFirstOf(channelSubscribers_, owner);
}

void TVOKT::AddBlockSubscriber(const void* owner, TBlockSubscriber fn) {
    std::lock_guard lock(SubscriberLock);
    blockSubscribers_.push_back({owner, std::move(fn)});
}

void TVOKT::RemoveBlockSubscriber(const void* owner) {
    std::lock_guard lock(SubscriberLock);
    RemoveFirstOf(blockSubscribers_, owner);
}

void TVOKT::Notify(uint64_t& lastNotify, uint64_t& notifyCost, const std::function<void()>& round) {
    const uint64_t now = platform::GetTick64();
    if (int64_t(now - lastNotify) < int64_t(NotifyInterval) - int64_t(notifyCost)) return;
    lastNotify = now;
    {
        std::lock_guard lock(SubscriberLock);
        round();
    }
    const uint64_t end = platform::GetTick64();
    notifyCost = end - now;
    lastNotify = end;
}

void TVOKT::UpdateChannel(int controller, int channel, double flowRaw, double nmRaw, double pressRaw) {
    TChannel* ch = GetChannel(controller, channel);
    if (!ch) return;
    ch->PressDevice.AddSample(-1, pressRaw);
    if (ch->OnNmValue) ch->OnNmValue(nmRaw);
    ch->FlowDevice.AddSample(-1, flowRaw);
    ch->CorrectSetPoint();
    Notify(ch->LastNotify, ch->NotifyCost, [&] {
        // By index: a subscriber may not change the list, but if it does the
        // round must not run off the end.
        for (size_t i = 0; i < channelSubscribers_.size(); ++i) channelSubscribers_[i].Call(controller, channel);
    });
}

void TVOKT::UpdateBlock(int controller, int channel, int block, const TMiValues& curve, int64_t waveTime,
                        double readingTime, double raw, int64_t extra, int battery) {
    TChannel* ch = GetChannel(controller, channel);
    if (!ch) return;
    TMi* mi = ch->Blocks.Block(block);
    if (!mi) return;
    const bool hasValue = !app::IsNoValue(raw);
    if (hasValue) {
        mi->AddBlockSample(readingTime, raw, waveTime);
        mi->SetBattery(battery);
        mi->Extra = extra;
    }
    mi->Curve.AppendFrom(curve, true);
    const bool hasCurve = curve.Count() > 0;
    Notify(mi->LastNotify, mi->NotifyCost, [&] {
        for (size_t i = 0; i < blockSubscribers_.size(); ++i)
            blockSubscribers_[i].Call(controller, channel, hasCurve, hasValue, block);
    });
}

void TVOKT::UpdateStatus(int controller, int statusByte) {
    TController* c = GetController(controller);
    if (!c) return;
    // Each channel owns the status bit of its address within the controller.
    for (const auto& ch : c->Channels) ch->RashTest.Count(statusByte, ch->Adr);
}

void TVOKT::SetBlockIdentity(int controller, int channel, int block, const std::string& text, int number) {
    TChannel* ch = GetChannel(controller, channel);
    if (!ch) return;
    TMi* mi = ch->Blocks.Block(block);
    if (mi) {
        mi->Number = number;
        mi->Identity = text;
    }
    if (OnBlockIdentity) OnBlockIdentity(controller, channel, block);
}

void TVOKT::StoreReply(int controller, int result, const std::vector<uint8_t>& bytes) {
    TController* c = GetController(controller);
    if (!c) return;
    c->StoreReply(result, bytes);
    if (OnCommandReply) OnCommandReply(controller);
}

}  // namespace stand
