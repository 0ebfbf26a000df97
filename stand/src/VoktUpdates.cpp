// The stand's side of the polling and radio threads' synchronised calls, and
// the subscriber rounds they trigger.
#include <algorithm>

#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "stand/Vokt.h"

namespace stand {

namespace {

// Removes one entry at most, so a pair added twice must be removed twice. A missing entry is
// ignored.
template <typename Entry>
void RemoveFirst(std::vector<Entry>& list, const Entry& entry) {
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it != list.end()) list.erase(it);
}

}  // namespace

void TVOKT::AddChannelSubscriber(TChannelSubscriber fn, void* owner) {
    // The same lock is held for a whole notification round, so a change to the list from another
    // thread waits until the round ends.
    std::lock_guard lock(SubscriberLock);
    channelSubscribers_.push_back({fn, owner});
}

void TVOKT::RemoveChannelSubscriber(TChannelSubscriber fn, void* owner) {
    std::lock_guard lock(SubscriberLock);
    RemoveFirst(channelSubscribers_, {fn, owner});
}

void TVOKT::AddBlockSubscriber(TBlockSubscriber fn, void* owner) {
    std::lock_guard lock(SubscriberLock);
    blockSubscribers_.push_back({fn, owner});
}

void TVOKT::RemoveBlockSubscriber(TBlockSubscriber fn, void* owner) {
    std::lock_guard lock(SubscriberLock);
    RemoveFirst(blockSubscribers_, {fn, owner});
}

// Limits how often subscribers are called. A call that comes too soon is dropped, not queued; the
// new data is already stored by then and is seen in the next round.
void TVOKT::Notify(uint64_t& lastNotify, uint64_t& notifyCost, const std::function<void()>& round) {
    const uint64_t now = platform::GetTick64();
    // The wait runs from the end of the last round and is shortened by its cost. With an interval
    // of 100 and a round that took 30, the next may start 70 later, which keeps starts about 100
    // apart. A round costing the whole interval or more leaves no wait.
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
    // Comes after all three readings have been passed on, and before the subscribers run.
    ch->CorrectSetPoint();
    Notify(ch->LastNotify, ch->NotifyCost, [&] {
        // By index: a subscriber may not change the list, but if it does the
        // round must not run off the end.
        for (size_t i = 0; i < channelSubscribers_.size(); ++i) {
            const auto s = channelSubscribers_[i];
            s.Call(s.Owner, controller, channel);
        }
    });
}

void TVOKT::UpdateBlock(int controller, int channel, int block, const TMiValues& curve, int64_t waveTime,
                        double readingTime, double raw, int64_t extra, int battery) {
    TChannel* ch = GetChannel(controller, channel);
    if (!ch) return;
    TMi* mi = ch->Blocks.Block(block);
    if (!mi) return;
    // Without a value the filter, battery and Extra keep their old contents, but the curve is
    // still appended and subscribers are told through the two flags which part arrived.
    const bool hasValue = !app::IsNoValue(raw);
    if (hasValue) {
        mi->AddBlockSample(readingTime, raw, waveTime);
        mi->SetBattery(battery);
        mi->Extra = extra;
    }
    mi->Curve.AppendFrom(curve, true);
    const bool hasCurve = curve.Count() > 0;
    Notify(mi->LastNotify, mi->NotifyCost, [&] {
        for (size_t i = 0; i < blockSubscribers_.size(); ++i) {
            const auto s = blockSubscribers_[i];
            s.Call(s.Owner, controller, channel, hasCurve, hasValue, block);
        }
    });
}

// Adds one count to each channel of the controller. With address 3 the tested bit is worth 4, so a
// status byte of 4 is a hit and 3 is a miss.
void TVOKT::UpdateStatus(int controller, int statusByte) {
    TController* c = GetController(controller);
    if (!c) return;
    // Every channel counts the bit of the controller's own address.
    for (const auto& ch : c->Channels) ch->RashTest.Count(statusByte, c->Adress);
}

void TVOKT::SetBlockIdentity(int controller, int channel, int block, const std::string& text, int number) {
    TChannel* ch = GetChannel(controller, channel);
    if (!ch) return;
    TMi* mi = ch->Blocks.Block(block);
    if (mi) {
        mi->Number = number;
        mi->Identity = text;
    }
    // Runs even if the block number is unknown, as long as the channel exists.
    if (OnBlockIdentity) OnBlockIdentity(controller, channel, block);
}

void TVOKT::StoreReply(int controller, int result, const std::vector<uint8_t>& bytes) {
    TController* c = GetController(controller);
    if (!c) return;
    c->StoreReply(result, bytes);
    // StoreReply has released the command lock by now, so the handler may call TakeReply without
    // blocking on it.
    if (OnCommandReply) OnCommandReply(controller);
}

}  // namespace stand
