#pragma once
// The radio server in software: the head and tail blocks of the trains on
// the stand's channels, answering the stand program's text requests
// ("NSEND=..#ADRMI=..#COMMAND=..#") from the channel models. It knows
// nothing of sockets; the caller hands it one request and sends what comes
// back, shaped by the fault in force.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace sim {

class TSimStand;
struct TSimDevice;

// Radio faults, for the next replies (or the next `count` of them).
enum class TRadioFault {
    None,
    Silence,    // no reply
    NoNet,      // "ServerNotInNet"
    Malformed,  // a record without a usable NSEND
    Chunks,     // the reply in two parts, the second `arg` ms later
    Close,      // the connection is closed instead of a reply
    Refuse,     // binding, release, OFFALLMI and WRST answered without "true"
    Flood,      // `arg` bytes without an end
    Forever,    // bytes without an end, as long as the client listens
    Absurd,     // numbers no block could send
    BadBytes,   // bytes with no Windows-1251 character
};

struct TRadioAnswer {
    std::string text;       // what to send, NUL included; may be empty
    std::string later;      // a second part ...
    uint64_t laterMs = 0;   // ... sent this much later
    bool close = false;     // close the connection after sending
    bool forever = false;   // keep sending filler until the client goes
};

struct TRadioServerConfig {
    std::string headList = "1;3;5;7;9";
    std::string tailList = "2;4;6;8;10";
    // Track number -> channel device address, from the station's "Way" keys.
    std::map<int, uint8_t> tracks;
};

// "Way" of every channel section of the station's config.ini, and the
// radio server's port ("NetConnect", "IPVoktPort"; 1000 when missing).
TRadioServerConfig LoadRadioConfig(const std::string& path, int& port);

class TRadioServer {
public:
    TRadioServer(TSimStand& stand, TRadioServerConfig config);

    // One request (without its NUL).
    TRadioAnswer Handle(const std::string& request, uint64_t nowMs);

    // "radio fault KIND [ARG] [*N]", "radio clear", "radio stats",
    // "radio log"; words without the leading "radio".
    std::string Control(const std::vector<std::string>& words);

    struct TPair {
        int head = 255;
        int tail = 255;
        int track = 0;
        uint8_t device = 0;  // channel address of the track
        // Waves of a channel without a train model, model ms.
        std::deque<uint64_t> headWaves;
        std::deque<uint64_t> tailWaves;
    };

private:
    std::string Reply(const std::map<std::string, std::string>& fields, const std::string& command,
                      const std::string& params, uint64_t nowMs);
    std::string LastData(int address, uint64_t nowMs);
    std::string Bind(const std::string& params, bool bind);
    std::string Transparent(int address, const std::string& command);
    TPair* FindPair(int address, bool& tail);
    TSimDevice* DeviceOf(const TPair& pair);
    TRadioAnswer Shape(std::string reply);
    bool InList(const std::string& list, int address) const;

    TSimStand& stand_;
    TRadioServerConfig config_;
    std::vector<TPair> pairs_;
    std::map<std::string, int> counts_;
    std::deque<std::string> log_;
    TRadioFault fault_ = TRadioFault::None;
    int faultArg_ = 0;
    int faultCount_ = -1;  // -1: until cleared
    std::map<int, int> thresholds_;
    int requests_ = 0;
};

}  // namespace sim
