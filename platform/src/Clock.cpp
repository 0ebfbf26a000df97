/*
 * Supplies millisecond ticks and sleeps through a replaceable clock, and checks and converts civil
 * date-times. GetTick64 and SleepMs read one process-wide atomic pointer, so swapping it redirects
 * both together. The civil functions bypass that pointer and use the system clock and the local
 * time zone directly.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace platform {

namespace {

const SteadyClock& DefaultClock() {
    static const SteadyClock clock;
    return clock;
}

// The installed clock. Tests swap it through ScopedClock only.
std::atomic<const IClock*>& Installed() {
    static std::atomic<const IClock*> installed{&DefaultClock()};
    return installed;
}

}  // namespace

uint64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return uint64_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint64_t GetTick64() { return Installed().load()->NowMs(); }

// The exchange installs the new clock and yields the old one in a single atomic step. The
// destructor puts the old one back, so nested scopes must end in reverse order, and `clock` must
// outlive the scope because only its address is kept.
ScopedClock::ScopedClock(const IClock& clock) : previous_(Installed().exchange(&clock)) {}

ScopedClock::~ScopedClock() { Installed().store(previous_); }

void SleepMs(uint64_t ms) {
    const IClock* clock = Installed().load();
    // A manual clock is moved forward instead of blocking, so the caller sees the time pass at
    // once.
    if (auto* manual = dynamic_cast<const ManualClock*>(clock)) {
        const_cast<ManualClock*>(manual)->Advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform

#include <ctime>

namespace platform {

bool IsValidCivil(const TCivilTime& t) {
    if (t.Month < 1 || t.Month > 12 || t.Day < 1 || t.Hour < 0 || t.Hour > 23 || t.Minute < 0 || t.Minute > 59 ||
        t.Second < 0 || t.Second > 59)
        return false;
    // The month is known to be 1..12 here, so the index stays inside the table. February gets 28
    // days in 1900 and 29 in 2000.
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (t.Year % 4 == 0 && t.Year % 100 != 0) || t.Year % 400 == 0;
    const int inMonth = days[t.Month - 1] + (t.Month == 2 && leap ? 1 : 0);
    return t.Day <= inMonth;
}

std::optional<TCivilTime> UtcToLocal(const TCivilTime& utc) {
    if (!IsValidCivil(utc))
        return std::nullopt;
    std::tm tm {};
    tm.tm_year = utc.Year - 1900;
    tm.tm_mon = utc.Month - 1;
    tm.tm_mday = utc.Day;
    tm.tm_hour = utc.Hour;
    tm.tm_min = utc.Minute;
    tm.tm_sec = utc.Second;
    // timegm reads the fields as UTC; mktime would already apply the local zone that localtime_r
    // adds next.
    const std::time_t moment = timegm(&tm);
    std::tm local {};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    return TCivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, 0};
}

TCivilTime LocalNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    return TCivilTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                      local.tm_min,         local.tm_sec,       int(ms)};
}

}  // namespace platform
