// The radio thread's two meetings with the model, both on the main thread:
// what to ask a block, and what a reply changes.
#include "radio/UdpThread.h"

#include "app/Log.h"
#include "stand/Vokt.h"

namespace radio {

namespace {

// The command for a block that is served, before any transport.
int PickCommand(stand::TVOKT& stand, stand::TChannel& channel, stand::TMi& mi) {
    if (stand.OffAllMiPending) return rcOffAllMi;
    if (!stand.BlockListsKnown()) return rcWays;
    const uint8_t state = channel.Blocks.BlockState;
    if (state == stand::bsBindRequested) return rcGetTrain;
    if (state == stand::bsReleaseRequested) return rcCancelTrain;
    int command = rcGetLastData;
    if (mi.Flag == rcGetLastData) {
        if (mi.IdentityFresh) command = rcTransl;
        if (mi.StendBy.IsStandBy()) command = rcWrst;
    }
    // The valve wins: the integrity check is running now. An arming past its
    // limit serves this one poll and is dropped.
    if (mi.WaveStillArmed()) command = rcValve;
    return command;
}

}  // namespace

TBlockPlan TUdpThread::ChooseCommand(stand::TVOKT& stand, int controller, int channel, int block) {
    TBlockPlan plan;
    stand::TChannel* ch = stand.GetChannel(controller, channel);
    stand::TMi* mi = ch ? ch->Blocks.Block(block) : nullptr;
    if (!mi) return plan;
    const bool listsKnown = stand.BlockListsKnown();
    if (!ch->UseBlocks && listsKnown && ch->Blocks.BlockState != stand::bsReleaseRequested &&
        !stand.OffAllMiPending)
        return plan;
    if (block == 0 && mi->Address == stand::NoBlockAddress) return plan;

    plan.Serve = true;
    plan.Command = PickCommand(stand, *ch, *mi);
    plan.Request.Command = plan.Command;
    plan.Request.Address = mi->Address;
    plan.Request.Head = ch->Blocks.Head.Address;
    plan.Request.Tail = ch->Blocks.Tail.Address;
    plan.Request.Track = ch->Way;
    plan.Request.Identity = mi->Identity;
    plan.ChannelPress = ch->PressDevice.Filtered();
    plan.BlockPress = mi->Filtered();
    return plan;
}

void TUdpThread::ApplyReply(stand::TVOKT& stand, const TRadioReply& reply, int sentCommand, int controller,
                            int channel, int block) {
    stand::TChannel* polledChannel = stand.GetChannel(controller, channel);
    stand::TMi* polled = polledChannel ? polledChannel->Blocks.Block(block) : nullptr;
    if (polled) polled->Flag = uint8_t(sentCommand);

    if (!stand.BlockListsKnown()) {
        if (!reply.HeadList.empty()) stand.HeadBlockList = reply.HeadList;
        if (!reply.TailList.empty()) stand.TailBlockList = reply.TailList;
    }
    if (reply.Command == rcOffAllMi) stand.OffAllMiPending = reply.Done ? 0 : 1;

    const stand::TChannelRef ref = reply.Address >= 0 && reply.Address <= 255
                                       ? stand.FindChannelByBlock(uint8_t(reply.Address))
                                       : stand::TChannelRef{};
    stand::TChannel* ch = ref.Found ? stand.GetChannel(ref.Controller, ref.Channel) : nullptr;
    stand::TMi* mi = ch ? ch->Blocks.Block(ref.Block) : nullptr;
    if (mi) {
        switch (reply.Command) {
        case rcGetLastData:
            // Buffered samples count even when the block has no current reading.
            if (!app::IsNoValue(reply.Press) || !reply.Buffer.empty()) {
                stand::TMiValues curve;
                for (const TBufferSample& s : reply.Buffer) curve.AddPoint(false, s.Time, s.Press);
                stand.UpdateBlock(ref.Controller, ref.Channel, ref.Block, curve, reply.Wave, reply.Time,
                                  reply.Press, reply.Gps, reply.Akb);
            }
            break;
        case rcWrst:
            // The block has forgotten its wave: so does its report.
            mi->StendBy.Reset();
            break;
        case rcValve:
            mi->ArmWave(false);
            break;
        case rcGetTrain:
        case rcCancelTrain:
            ch->Blocks.BlockState = uint8_t(reply.BindResult);
            if (reply.BindResult == stand::bsNone) ch->UseBlocks = 0;
            break;
        default:
            break;
        }
    }
    if (reply.Command == rcTransl && polled) {
        polled->IdentityFresh = false;
        stand.SetBlockIdentity(controller, channel, block, reply.Answer, reply.Answer.empty() ? -2 : 1);
    }
}

}  // namespace radio
