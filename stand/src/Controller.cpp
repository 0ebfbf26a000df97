/*
 * Sets up a controller and its channels from an ini section and holds the command and reply
 * exchanged with it. Load comes first, since the lookups work on the channels it appends.
 * QueueCommand leaves a frame for GetQueuedCommand, StoreReply records the outcome and TakeReply
 * hands it over. commandLock_ guards this exchange, and a LastReply of -10 means that no reply is
 * waiting.
 */
#include "stand/Controller.h"

#include <string>

#include "platform/Errors.h"
#include "platform/Ini.h"

namespace stand {

namespace {

constexpr int MaxChannels = 100;

}  // namespace

bool TController::Load(platform::TIniFile& ini, std::string_view section) {
    if (!ini.SectionExists(section)) return false;
    // The current value is the default, so a missing key or a port outside 1 to 255 leaves ComPort
    // unchanged.
    const int port = ini.ReadInteger(section, "ComPort", ComPort);
    if (port >= 1 && port <= 255) ComPort = uint8_t(port);
    ComSpeed = ini.ReadInteger(section, "ComSpeed", ComSpeed);
    const int adress = ini.ReadInteger(section, "Adress", Adress);
    Adress = adress >= 0 && adress <= 200 ? uint8_t(adress) : 1;
    NmDevice.ReadSettings(ini, section, "KrtNM_");
    Direction = ini.ReadInteger(section, "Direction", 0);

    if (ini.ReadBool(section, "5Channel", false)) {
        FiveChannel = 1;
        ChannelNM = -1;
    } else {
        ChannelNM = ini.ReadInteger(section, "ChannelNM", -1);
        FiveChannel = 0;
        // The address read above survives only with 5Channel set; here it is fixed at 1.
        Adress = 1;
        // Shows service engineers the key they may set; a read-only file must
        // not stop the stand from loading.
        try {
            ini.WriteInteger(section, "ChannelNM", ChannelNM);
        } catch (const platform::EFileError&) {
        }
    }

    for (int m = 0; m < MaxChannels; ++m) {
        const std::string channelSection = std::string(section) + "_Channel" + std::to_string(m);
        // Channel numbers must run without gaps: with _Channel0 and _Channel2 present, only the
        // first is loaded.
        if (!ini.SectionExists(channelSection)) break;
        auto channel = std::make_unique<TChannel>();
        // Both callbacks capture this, so the controller must keep its address as long as its
        // channels live.
        channel->OnNmValue = [this](double raw) { SetNmValue(raw); };
        channel->GetBaseAddress = [this] { return Adress; };
        if (!channel->Load(ini, channelSection)) return false;
        Channels.push_back(std::move(channel));
    }
    return true;
}

TChannel* TController::GetChannel(int index) const {
    if (index < 0 || index >= ChannelCount()) return nullptr;
    return Channels[size_t(index)].get();
}

uint8_t TController::NmAddress() const {
    const TChannel* channel = GetChannel(ChannelNM);
    if (!channel) return 0;
    // The sum wraps within a byte: 200 plus 100 gives 44.
    return uint8_t((Adress + channel->Adr) % 256);
}

bool TController::AnyActive() const {
    for (const auto& channel : Channels) {
        if (channel->Polled()) return true;
    }
    return false;
}

void TController::QueueCommand(uint8_t command, const std::vector<uint8_t>& data) {
    std::lock_guard lock(commandLock_);
    LastReply = -10;
    // The address leads the frame: address 5, command 3 and data 7 give 5, 3, 7.
    command_.assign({Adress, command});
    command_.insert(command_.end(), data.begin(), data.end());
    CommandPending = 1;
}

std::vector<uint8_t> TController::GetQueuedCommand() const {
    std::lock_guard lock(commandLock_);
    return command_;
}

TCommandReply TController::TakeReply() {
    std::lock_guard lock(commandLock_);
    TCommandReply reply;
    reply.HasReply = LastReply != -10;
    reply.Result = LastReply;
    reply.Bytes = reply_;
    // Until the next StoreReply a further call reports HasReply as false, though Bytes still
    // carries the old reply.
    LastReply = -10;
    return reply;
}

void TController::StoreReply(int result, const std::vector<uint8_t>& bytes) {
    std::lock_guard lock(commandLock_);
    LastReply = result;
    LinkState = result;
    reply_ = bytes;
}

}  // namespace stand

