/*
 * Buffers log lines in memory and appends them to the log file in blocks. Line adds text and calls
 * Flush when the buffer is large or the last flush is over a second old, and the destructor
 * flushes the rest. Stamp combines wall-clock time with the interval since the previous stamp, so
 * successive calls depend on each other through lastStamp_.
 */
#include "ExchangeLog.h"

#include "Frame.h"

#include <cstdio>
#include <ctime>

namespace hdlc {

namespace {

constexpr size_t kFlushBytes = 500000;
constexpr auto kFlushInterval = std::chrono::seconds(1);

// Fixed point with two decimals and the comma of the stand's regional settings.
std::string Fixed2(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string s = text;
    for (char& c : s) {
        if (c == '.')
            c = ',';
    }
    return s;
}

}  // namespace

std::string HexBytes(const uint8_t* bytes, size_t count) {
    // Byte 0x7E splits into 7 and 14, giving " 7E"; a count of zero gives an empty string.
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(count * 3);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(' ');
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0F]);
    }
    return out;
}

// The branches run from small units to large, each relying on the earlier tests having failed:
// 0.01234 s reaches the millisecond branch and gives "(+12,34мс )".
std::string IntervalText(double s) {
    if (s >= 1000)
        return "(+ >= 1000 сек)";
    if (s < 1e-9)
        return "(+" + Fixed2(s * 1e12) + "пс )";
    if (s < 1e-6)
        return "(+" + Fixed2(s * 1e9) + "нс )";
    if (s < 1e-3)
        return "(+" + Fixed2(s * 1e6) + "мкс)";
    if (s < 1)
        return "(+" + Fixed2(s * 1000) + "мс )";
    return "(+" + Fixed2(s) + "сек)";
}

TExchangeLog::TExchangeLog(std::string path)
    : path_(std::move(path)), lastFlush_(TClock::now()), lastStamp_(TClock::now()) {
    // Empties the file once; later flushes append. It must use path_, because the parameter has
    // been moved from.
    if (std::FILE* f = std::fopen(path_.c_str(), "wb"))
        std::fclose(f);
    // The extra room lets the line that crosses the flush limit usually fit without a
    // reallocation.
    buffer_.reserve(kFlushBytes + 4096);
    Line("Create, Version HDLC - " + std::to_string(kVersion));
    Line(path_);
    // Intervals come from the monotonic clock, which counts nanoseconds.
    Line("частота процессора: 1ГГц");
    Line(std::string(54, '-'));
}

TExchangeLog::~TExchangeLog() { Flush(); }

void TExchangeLog::Line(std::string_view text) {
    buffer_.append(text);
    buffer_.append("\r\n");
    // Age is checked when a line arrives, not by a timer, so the last lines before a quiet period
    // wait in memory.
    if (buffer_.size() > kFlushBytes || TClock::now() - lastFlush_ > kFlushInterval)
        Flush();
}

std::string TExchangeLog::Stamp() {
    // The interval uses the monotonic clock, so setting the system time changes the printed date
    // but not the interval.
    const auto now = TClock::now();
    const double seconds = std::chrono::duration<double>(now - lastStamp_).count();
    lastStamp_ = now;

    timespec ts;
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    ::localtime_r(&ts.tv_sec, &tm);
    char text[64];
    // Milliseconds are padded with blanks, not zeros: 7 ms prints as ".  7".
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d.%3d", tm.tm_mday, tm.tm_mon + 1,
                  tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
    return text + IntervalText(seconds);
}

void TExchangeLog::Flush() {
    lastFlush_ = TClock::now();
    if (buffer_.empty())
        return;
    // A log that cannot be written must not stop the exchanges.
    if (std::FILE* f = std::fopen(path_.c_str(), "ab")) {
        std::fwrite(buffer_.data(), 1, buffer_.size(), f);
        std::fclose(f);
    }
    // Cleared even if the file could not be opened: those lines are dropped, but the buffer cannot
    // keep growing.
    buffer_.clear();
}

}  // namespace hdlc
