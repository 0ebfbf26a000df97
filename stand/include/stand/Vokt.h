#pragma once
// The stand: controllers, their channels and blocks, and the subscribers told
// about new measurements. Loaded from config.ini, fed on the main thread by
// the polling and radio threads, read by everything above.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/UdpConnect.h"
#include "stand/Controller.h"
#include "stand/LinkTest.h"
#include "stand/MiValues.h"

namespace platform { class TIniFile; }

namespace stand {

// Section "DefaultSetting" as the stand keeps it.
struct TDefParams {
    void Read(const platform::TIniFile& ini);

    bool Use = false;
    int FlowWindow = 1;    // "Flow_WindowFiltr"
    int KrtWindow = 1;     // "Krt_WindowFiltr"
    int EndMiWindow = 1;   // "EndMi_WindowFiltr"
    int HeadMiWindow = 1;  // "HeadMi_WindowFiltr"
    int KrtNMWindow = 1;   // "KrtNM_WindowFiltr"
};

// A subscriber is a bound callback: a function and the object it is called
// for, passed back as `owner`. Two entries are the same subscription when
// both parts are equal, so an owner may subscribe several functions and
// remove each on its own.
// (owner, controller, channel); the result is not used.
using TChannelSubscriber = bool (*)(void* owner, int controller, int channel);
// (owner, controller, channel, has curve, has value, block 0 head / 1 tail)
using TBlockSubscriber = void (*)(void* owner, int controller, int channel, bool hasCurve, bool hasValue, int block);

struct TChannelRef {
    bool Found = false;
    int Controller = -1;
    int Channel = -1;
    int Block = -1;
};

class TVOKT {
public:
    TVOKT() = default;
    TVOKT(const TVOKT&) = delete;
    TVOKT& operator=(const TVOKT&) = delete;

    // False when the file does not exist or a controller fails to load (the
    // controllers before it stay).
    bool Load(const std::string& path);

    int ControllerCount() const { return int(Controllers.size()); }
    TController* GetController(int index) const;
    TChannel* GetChannel(int controller, int channel) const;

    // Subscribers are called in the order they were added; adding does not
    // look for duplicates. Removing takes the first entry with the same
    // function and owner. Not from inside a round of the same list.
    void AddChannelSubscriber(TChannelSubscriber fn, void* owner);
    void RemoveChannelSubscriber(TChannelSubscriber fn, void* owner);
    void AddBlockSubscriber(TBlockSubscriber fn, void* owner);
    void RemoveBlockSubscriber(TBlockSubscriber fn, void* owner);

    void SetOnCommandReply(std::function<void(int)> fn) { OnCommandReply = std::move(fn); }
    void SetOnBlockIdentity(std::function<void(int, int, int)> fn) { OnBlockIdentity = std::move(fn); }
    void SetOnStatusText(std::function<void(const std::string&)> fn) { OnStatusText = std::move(fn); }
    void SetStatusText(const std::string& text);
    void SetReadStatus(bool on) { ReadStatus = on ? 1 : 0; }
    void SetNotifyInterval(int ms) { NotifyInterval = ms; }

    // Main thread only (the polling and radio threads come through the
    // dispatcher). Invalid indexes do nothing.
    void UpdateChannel(int controller, int channel, double flowRaw, double nmRaw, double pressRaw);
    void UpdateBlock(int controller, int channel, int block, const TMiValues& curve, int64_t waveTime,
                     double readingTime, double raw, int64_t extra, int battery);
    void UpdateStatus(int controller, int statusByte);
    void SetBlockIdentity(int controller, int channel, int block, const std::string& text, int number);
    void StoreReply(int controller, int result, const std::vector<uint8_t>& bytes);

    // Distinct ports and directions in order of first appearance; -1 at the end.
    int PortCount() const { return int(Ports().size()); }
    int FirstPort();
    int NextPort();
    int DirectionCount() const { return int(Directions().size()); }
    int FirstDirection();
    int NextDirection();

    // Some controller uses the port and all of them have it open (or the
    // stand is emulated).
    bool PortReady(int port) const;
    void SetPortOpen(int port, bool open);

    int ActiveChannel(int controller) const;
    TChannelRef FindChannelByBlock(uint8_t address) const;
    TChannelRef FindChannelByBlocks(uint8_t head, uint8_t tail) const;
    TChannelRef FindAssigned() const;
    TChannelRef FindUnassigned() const;
    bool BlockListsKnown() const;
    void ResetRashTests();

    std::vector<std::unique_ptr<TController>> Controllers;
    std::function<void(int)> OnCommandReply;
    app::TUdpConnect Net;
    std::function<void(int, int, int)> OnBlockIdentity;
    std::string HeadBlockList;
    std::string TailBlockList;
    uint8_t OffAllMiPending = 1;
    int TimOut = 70;
    int TimOutRepeat = 50;
    int CountRepeat = 3;
    std::function<void(const std::string&)> OnStatusText;
    std::string StatusText;
    std::string ConfigPath;
    TLinkTest LinkTest;
    TDefParams DefParams;
    int NotifyInterval = 900;
    uint8_t ReadStatus = 0;
    // The stand runs without COM ports ("VoktEmul"); set by the system start.
    bool VoktEmul = false;

private:
    template <typename Fn>
    struct TMetodFunc {
        Fn Call;
        void* Owner;
        bool operator==(const TMetodFunc&) const = default;
    };

    std::vector<int> Ports() const;
    std::vector<int> Directions() const;
    // Runs `round` unless the last one of this channel or block was less
    // than the interval (less what it cost) ago.
    void Notify(uint64_t& lastNotify, uint64_t& notifyCost, const std::function<void()>& round);
    // The first channel, in controller and channel order, that passes.
    TChannelRef FindChannel(const std::function<bool(const TChannel&)>& pass) const;

    std::vector<TMetodFunc<TChannelSubscriber>> channelSubscribers_;
    std::vector<TMetodFunc<TBlockSubscriber>> blockSubscribers_;
    // Guards both lists; recursive so the main thread may take it again.
    std::recursive_mutex SubscriberLock;
    int portCursor_ = -1;
    int directionCursor_ = -1;
};

}  // namespace stand
