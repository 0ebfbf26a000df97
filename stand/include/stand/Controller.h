#pragma once
// One controller: a device (or a group of one-channel modules) at a base
// address on a COM port, with its channels and its feed-line pressure.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "stand/Channel.h"
#include "stand/ReadDevice.h"

namespace platform { class TIniFile; }

namespace stand {

struct TCommandReply {
    bool HasReply = false;
    int Result = -10;
    std::vector<uint8_t> Bytes;
};

class TController {
public:
    TController() = default;
    TController(const TController&) = delete;
    TController& operator=(const TController&) = delete;

    // The controller section and its channel sections S+"_Channel"+m. False
    // when S is missing or a channel fails to load (the channels before it
    // stay). A controller of one-channel modules gets base address 1, and its
    // ChannelNM is written back to S.
    bool Load(platform::TIniFile& ini, std::string_view section);

    int ChannelCount() const { return int(Channels.size()); }
    TChannel* GetChannel(int index) const;
    // Address of the module carrying the feed-line pressure, 0 when none.
    uint8_t NmAddress() const;
    bool AnyActive() const;
    bool ModuleMode() const { return NmAddress() != 0 && AnyActive(); }

    // Service commands queued for the polling thread and their replies.
    void QueueCommand(uint8_t command, const std::vector<uint8_t>& data);
    std::vector<uint8_t> GetQueuedCommand() const;
    // The last reply, once: taking it forgets it.
    TCommandReply TakeReply();
    void StoreReply(int result, const std::vector<uint8_t>& bytes);
    void SetNmValue(double raw) { NmDevice.AddSample(-1, raw); }

    std::vector<std::unique_ptr<TChannel>> Channels;
    uint8_t ComPort = 1;
    int ComSpeed = 19200;
    uint8_t Adress = 0;
    std::atomic<uint8_t> PortOpen{0};
    TReadDevice NmDevice{ckPressure};
    int LastReply = -10;
    std::atomic<uint8_t> CommandPending{0};
    int Direction = 0;
    int ChannelNM = -1;
    uint8_t FiveChannel = 0;
    int LinkState = 0;

private:
    mutable std::mutex commandLock_;  // the polling thread copies the command
    std::vector<uint8_t> command_;    // address, command code, data
    std::vector<uint8_t> reply_;
};

}  // namespace stand
