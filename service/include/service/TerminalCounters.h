#pragma once
// What the service terminal counts and reports about the links: the
// requests and failed readings of a controller page, the rate of new block
// readings, and the link test of one channel.
#include <cstdint>
#include <optional>
#include <string>

namespace stand { class TVOKT; }

namespace service {

// A page's counters, fed with every update of one of its channels.
class TChannelCounters {
public:
    // pressure: the reading's LastValue; a reading below -5 is a failed
    // exchange (the polling thread delivers result codes as values), except
    // the very first, which the stand makes before any exchange.
    void Update(double pressure, int lastLinkError);
    void Reset() { *this = {}; }

    int Requests = 0;
    int Errors = 0;
    std::string LastError;
};

// New readings per second of a block: 1000 / the time between two changes
// of its reading's time stamp.
class TReadingRate {
public:
    void Update(uint64_t lastTime, uint64_t now);
    double Rate() const { return rate_; }

private:
    uint64_t lastTime_ = 0;
    uint64_t changedAt_ = 0;
    double rate_ = 0;
};

// The channel the engineer typed for the link test, as stand indexes.
struct TLinkTestChannel {
    std::string Error;  // empty when the channel exists
    int Controller = -1;
    int Channel = -1;
};
// The controller's index (as the pages name it) and the channel's number
// from 1 (as its panel shows it).
TLinkTestChannel ParseLinkTestChannel(const stand::TVOKT& stand, const std::string& controller,
                                      const std::string& channel);
constexpr int64_t LinkTestMs = 3000;
// The test's result: packets sent, answers received and the share lost.
std::string LinkTestText(int sent, int ok, double percent);

}  // namespace service
