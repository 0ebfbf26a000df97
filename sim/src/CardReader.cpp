/*
 * Simulates a card reader that talks in hexadecimal text between ':' and ';'. Push() takes one
 * byte at a time and returns a whole reply on the byte that completes a request, otherwise
 * nothing. Answer() logs the request, applies the fault in force and picks the reply, which
 * Frame() writes out. Control() sets the key and the fault that later answers use; a poll shows
 * the key only between a start and a stop request.
 */
#include "sim/CardReader.h"

#include <cstdio>

namespace sim {

namespace {

constexpr size_t kMaxRequestText = 300;  // longer "requests" are noise
constexpr size_t kLogSize = 32;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Reads exactly len digits at pos; text that ends too early or holds another character gives
// nothing, so a cut request is never read as a smaller number.
std::optional<unsigned> Hex(const std::string& text, size_t pos, size_t len) {
    if (pos + len > text.size()) return std::nullopt;
    unsigned v = 0;
    for (size_t i = pos; i < pos + len; ++i) {
        int d = HexDigit(text[i]);
        if (d < 0) return std::nullopt;
        v = v * 16 + unsigned(d);
    }
    return v;
}

}  // namespace

// Skips the first three characters unchecked and reads one to three digits after them: "COM12"
// gives 12. 0 means no usable port.
int CardReaderPort(const std::string& eLock) {
    if (eLock.size() < 4 || eLock.size() > 6) return 0;
    int n = 0;
    for (size_t i = 3; i < eLock.size(); ++i) {
        if (eLock[i] < '0' || eLock[i] > '9') return 0;
        n = n * 10 + (eLock[i] - '0');
    }
    return n;
}

// A request that is not one of the three is logged as its text, made
// printable and kept to one word.
static std::string Printable(const std::string& text) {
    // The leading mark keeps odd requests apart from the single letters logged for good ones.
    std::string out = "?";
    for (char c : text.substr(0, 40)) out += (c > ' ' && c < 0x7F) ? c : '.';
    return out;
}

// A CRC-8 with the reflected polynomial 0x8C, starting from 0. Byte 0 goes in first, then bytes 6
// down to 1, so the order matters; fewer than seven bytes make at() throw.
uint8_t TSimCardReader::CheckByte(const std::vector<uint8_t>& seven) {
    uint8_t crc = 0;
    auto add = [&crc](uint8_t b) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? uint8_t((crc >> 1) ^ 0x8C) : uint8_t(crc >> 1);
    };
    add(seven.at(0));
    for (int i = 6; i >= 1; --i) add(seven.at(size_t(i)));
    return crc;
}

void TSimCardReader::Present(const std::vector<uint8_t>& seven, bool badCheck) {
    std::vector<uint8_t> key = seven;
    const uint8_t check = CheckByte(seven);
    // Flipping bits with a nonzero mask guarantees a check byte that differs from the right one.
    key.push_back(badCheck ? uint8_t(check ^ 0x5A) : check);
    key_ = key;
}

// The length counts data bytes, not digits: an eight-byte key is sent as 0008 and 16 digits, and
// an empty reply is ":5FFF330000;".
std::vector<uint8_t> TSimCardReader::Frame(uint8_t command, const std::vector<uint8_t>& data) {
    char head[16];
    std::snprintf(head, sizeof head, ":5FFF%02X%04X", unsigned(command), unsigned(data.size()));
    std::string text = head;
    for (uint8_t b : data) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", unsigned(b));
        text += hex;
    }
    text += ';';
    return {text.begin(), text.end()};
}

std::vector<uint8_t> TSimCardReader::Push(uint8_t byte) {
    // A ':' restarts collection even in the middle of a request, so a cut-off one cannot spoil the
    // next.
    if (byte == ':') {
        collecting_ = true;
        text_.clear();
        return {};
    }
    if (!collecting_) return {};
    if (byte != ';') {
        text_ += char(byte);
        // Once over the limit, the rest is dropped until the next ':'.
        if (text_.size() > kMaxRequestText) collecting_ = false;
        return {};
    }
    collecting_ = false;
    return Answer(text_);
}

std::vector<uint8_t> TSimCardReader::Answer(const std::string& text) {
    const auto address = Hex(text, 0, 4);
    const auto command = Hex(text, 4, 2);
    const auto length = Hex(text, 6, 4);
    const bool known = address && command && length && *address == 0x5FFF && *length == 0 && text.size() == 10 &&
                       (*command == 0x41 || *command == 0x42 || *command == 0x43);
    // Logging comes before the address and fault checks, so requests left unanswered show up too.
    // Good ones are logged as A, B or C, the characters of their command codes.
    log_.push_back(known ? std::string(1, char(*command)) : Printable(text));
    if (log_.size() > kLogSize) log_.pop_front();
    if (address && *address != 0x5FFF) return {};  // not for this device

    // Faults return before the switch, so a start or stop request received meanwhile does not
    // change started_.
    if (fault_ == TFault::Silence) return {};
    if (fault_ == TFault::Garbage) {
        const std::string noise = "\x13\x07#5FFF33 noise\xff";
        return {noise.begin(), noise.end()};
    }
    if (!known) return Frame(0x22, {});
    switch (*command) {
    case 0x41:
        started_ = true;
        return Frame(0x33, {});
    case 0x42:
        started_ = false;
        return Frame(0x33, {});
    default:  // poll
        if (!started_) return Frame(0x22, {});
        // Without a card the poll still succeeds, with zero data bytes; 0x22 is kept for a reader
        // not started or a bad request.
        return Frame(0x33, key_ ? *key_ : std::vector<uint8_t>{});
    }
}

std::string TSimCardReader::Control(const std::vector<std::string>& words) {
    const std::string usage = "error usage: card present KEY [badcrc] | card remove | card fault none|silence|garbage | card log";
    if (words.size() < 2) return usage;
    const std::string& what = words[1];
    if (what == "present") {
        if (words.size() < 3 || words.size() > 4) return usage;
        const std::string& hex = words[2];
        if (hex.size() != 14) return "error KEY must be 14 hexadecimal digits";
        std::vector<uint8_t> seven;
        for (size_t i = 0; i < 14; i += 2) {
            auto b = Hex(hex, i, 2);
            if (!b) return "error KEY must be 14 hexadecimal digits";
            seven.push_back(uint8_t(*b));
        }
        bool bad = false;
        if (words.size() == 4) {
            if (words[3] != "badcrc") return usage;
            bad = true;
        }
        Present(seven, bad);
        return "ok";
    }
    if (what == "remove" && words.size() == 2) {
        Remove();
        return "ok";
    }
    if (what == "fault" && words.size() == 3) {
        if (words[2] == "none") fault_ = TFault::None;
        else if (words[2] == "silence") fault_ = TFault::Silence;
        else if (words[2] == "garbage") fault_ = TFault::Garbage;
        else return usage;
        return "ok";
    }
    if (what == "log" && words.size() == 2) {
        std::string out = "ok";
        for (const auto& entry : log_) out += " " + entry;
        return out;
    }
    return usage;
}

}  // namespace sim
