#pragma once
// The core started for one service command, the way the program starts it,
// and stopped the way the program stops it however the command ends.
#include <string>

#include "CommandLine.h"

namespace stand { class TVOKT; class TChannel; }

namespace ovitctl {

class TStandSession {
public:
    // Throws when the settings are missing.
    explicit TStandSession(const Station& station);
    ~TStandSession();
    TStandSession(const TStandSession&) = delete;
    TStandSession& operator=(const TStandSession&) = delete;

    stand::TVOKT& Stand() const { return *stand_; }
    // The channel, or a usage error naming it.
    stand::TChannel& Channel(int controller, int channel) const;
    // Throws unless the polling thread runs on open ports.
    void RequirePolling(const char* command) const;
    // Keeps the polling thread's calls running for `ms`; false on Ctrl+C.
    bool Run(int ms) const;

private:
    stand::TVOKT* stand_ = nullptr;
    bool ready_ = false;
};

// "C:CH" as two indexes, or a usage error.
std::pair<int, int> ParseChannelRef(const std::string& text);

}  // namespace ovitctl
