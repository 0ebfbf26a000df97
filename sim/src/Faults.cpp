/*
 * Turns fault words into a TFault and back into text, both driven by the table kFaultNames.
 * ParseFault reads a kind, an optional argument and an optional *N count, in that order, and
 * reports the first problem through its error parameter. FaultText writes the same notation.
 */
#include "sim/Faults.h"

#include <array>
#include <charconv>

namespace sim {

namespace {

// One row per fault kind. A row with needsArg has no usable default, so its defaultArg is never
// kept; maxArg is the highest argument accepted.
struct TFaultName {
    TFaultKind kind;
    const char* name;
    bool takesArg;
    bool needsArg;
    int defaultArg;
    int maxArg;
};

constexpr std::array<TFaultName, 12> kFaultNames{{
    {TFaultKind::None, "none", false, false, 0, 0},
    {TFaultKind::Silence, "silence", false, false, 0, 0},
    {TFaultKind::BadFcs, "badfcs", false, false, 0, 0},
    {TFaultKind::WrongAddress, "wrongaddr", false, false, 0, 0},
    {TFaultKind::WrongCommand, "wrongcmd", false, false, 0, 0},
    {TFaultKind::Noise, "noise", true, false, 5, 1000},
    {TFaultKind::DoubleFlag, "doubleflag", false, false, 0, 0},
    {TFaultKind::Delay, "delay", true, true, 0, 600000},
    {TFaultKind::NoClose, "noclose", false, false, 0, 0},
    {TFaultKind::Flood, "flood", true, false, 41000, 1000000},
    {TFaultKind::Short, "short", true, true, 0, 1000},
    {TFaultKind::Disconnect, "disconnect", true, false, 1000, 600000},
}};

const TFaultName* FindName(const std::string& word) {
    for (const auto& n : kFaultNames) {
        if (word == n.name) return &n;
    }
    return nullptr;
}

// The whole text must be a number: from_chars has to stop at the end, so 12x is refused, as are
// empty text, negative values and values above maxValue.
std::optional<int> ParseCount(const std::string& text, int maxValue) {
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > maxValue) {
        return std::nullopt;
    }
    return value;
}

bool IsCount(const std::string& word) {
    return !word.empty() && word[0] == '*';
}

}  // namespace

std::optional<TFault> ParseFault(const std::vector<std::string>& words, std::string& error) {
    if (words.empty()) {
        error = "fault kind missing";
        return std::nullopt;
    }
    const TFaultName* name = FindName(words[0]);
    if (!name) {
        error = "unknown fault: " + words[0];
        return std::nullopt;
    }
    TFault fault;
    fault.kind = name->kind;
    fault.arg = name->defaultArg;
    size_t next = 1;
    // A word starting with * is a count, not an argument. So "noise *3" keeps the default 5 with a
    // count of 3, while "delay *3" falls through to the needsArg error.
    if (name->takesArg && next < words.size() && !IsCount(words[next])) {
        auto value = ParseCount(words[next], name->maxArg);
        if (!value) {
            error = "bad argument for " + words[0] + ": " + words[next];
            return std::nullopt;
        }
        fault.arg = *value;
        ++next;
    } else if (name->needsArg) {
        error = words[0] + " needs an argument";
        return std::nullopt;
    }
    // The kind none takes no count: "none *2" leaves the *2 unread and ends in the "unexpected"
    // error below. For other kinds the count runs from 1 to 1000000.
    if (next < words.size() && IsCount(words[next]) && fault.kind != TFaultKind::None) {
        auto count = ParseCount(words[next].substr(1), 1000000);
        if (!count || *count == 0) {
            error = "bad count: " + words[next];
            return std::nullopt;
        }
        fault.remaining = *count;
        ++next;
    }
    if (next != words.size()) {
        error = "unexpected: " + words[next];
        return std::nullopt;
    }
    return fault;
}

std::string FaultText(const TFault& fault) {
    for (const auto& n : kFaultNames) {
        if (n.kind != fault.kind) continue;
        std::string text = n.name;
        if (n.takesArg) text += " " + std::to_string(fault.arg);
        if (fault.remaining > 0) text += " *" + std::to_string(fault.remaining);
        return text;
    }
    return "none";
}

}  // namespace sim
