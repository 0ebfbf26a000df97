#pragma once
// The text log of every exchange, "hdlc.log". Lines are kept in memory and
// appended to the file at most once a second (or when half a megabyte has
// gathered), so logging every frame costs the exchanges nothing; whatever
// is left is written when the log object goes away.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace hdlc {

// " 7E 31 ..." : each byte as a blank and two upper-case hex digits.
std::string HexBytes(const uint8_t* bytes, size_t count);
// The interval part of a time stamp: "(+12,34мс )", "(+ >= 1000 сек)".
std::string IntervalText(double seconds);

class TExchangeLog {
public:
    // Creates (empties) the file and writes the start-up block.
    explicit TExchangeLog(std::string path);
    ~TExchangeLog();
    TExchangeLog(const TExchangeLog&) = delete;
    TExchangeLog& operator=(const TExchangeLog&) = delete;

    // Appends one line (CR LF added) and writes the buffer out when due.
    void Line(std::string_view text);
    // Date, time, milliseconds and the interval since the previous stamp.
    std::string Stamp();
    std::string TxPrefix(int port) { return Stamp() + " -" + std::to_string(port) + "->"; }
    std::string RxPrefix(int port) { return Stamp() + " <-" + std::to_string(port) + "-"; }
    void Flush();
    const std::string& Path() const { return path_; }

private:
    using TClock = std::chrono::steady_clock;

    std::string path_;
    std::string buffer_;
    TClock::time_point lastFlush_;
    TClock::time_point lastStamp_;
};

}  // namespace hdlc
