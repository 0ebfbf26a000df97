#pragma once
// The simulated card reader: a device at address 0x5FFF speaking the text
// frames ":AAAACCLLLL<data>;" on its own port. Start makes it wait for a
// key, poll returns the applied key (eight bytes with its check byte),
// stop ends the wait. Tests apply and remove keys and break the reader
// through the control socket ("card ...").
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The port number of an ELock value ("COM5" -> 5), 0 when it names none.
int CardReaderPort(const std::string& eLock);

class TSimCardReader {
public:
    enum class TFault { None, Silence, Garbage };

    // Bytes the program wrote; returns what the reader answers (maybe nothing).
    std::vector<uint8_t> Push(uint8_t byte);

    // "card present KEY [badcrc]", "card remove", "card fault none|silence|garbage",
    // "card log": the answer line of the control socket.
    std::string Control(const std::vector<std::string>& words);

    // Applies a key: 7 bytes (family byte and six serial bytes, byte 0
    // first); the check byte is computed unless `badCheck`.
    void Present(const std::vector<uint8_t>& seven, bool badCheck);
    void Remove() { key_.reset(); }
    void SetFault(TFault fault) { fault_ = fault; }
    bool Started() const { return started_; }
    // The last requests, oldest first ("A", "C", "B", or the raw text of
    // anything else).
    const std::deque<std::string>& Log() const { return log_; }

    // The check byte of a key as the reader writes it: the 1-Wire CRC-8 of
    // byte 0 followed by bytes 6 down to 1.
    static uint8_t CheckByte(const std::vector<uint8_t>& seven);

private:
    std::vector<uint8_t> Answer(const std::string& text);
    static std::vector<uint8_t> Frame(uint8_t command, const std::vector<uint8_t>& data);

    bool collecting_ = false;
    std::string text_;
    bool started_ = false;
    std::optional<std::vector<uint8_t>> key_;  // eight bytes
    TFault fault_ = TFault::None;
    std::deque<std::string> log_;
};

}  // namespace sim
