#pragma once
// Faults a simulated device can be told to show, one at a time per address.
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class TFaultKind {
    None,
    Silence,       // no reply at all
    BadFcs,        // the reply's check sequence is wrong
    WrongAddress,  // the reply carries the next address
    WrongCommand,  // the reply carries the next command code
    Noise,         // arg bytes of line noise before the opening flag (default 5)
    DoubleFlag,    // two opening flags
    Delay,         // the reply leaves arg ms late
    NoClose,       // the reply has no closing flag
    Flood,         // an opening flag and arg bytes without a closing flag (default 41000)
    Short,         // the reply's data is cut to arg bytes
    Disconnect,    // the port goes away instead of replying, back after arg ms (default 1000)
};

struct TFault {
    TFaultKind kind = TFaultKind::None;
    int arg = 0;
    int remaining = -1;  // replies left to spoil; -1: until cleared
};

// Parses "KIND [ARG] [*N]" split into words: *N limits the fault to the next
// N requests. Returns nothing and sets `error` on a bad word or argument.
std::optional<TFault> ParseFault(const std::vector<std::string>& words, std::string& error);

// "delay 300", "silence *2", "none"...
std::string FaultText(const TFault& fault);

}  // namespace sim
