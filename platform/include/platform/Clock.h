#pragma once
// The 64-bit millisecond tick every time stamp and interval of the system uses.
// Tests replace the clock with a ManualClock so a 90-second check takes no time.
#include <atomic>
#include <cstdint>
#include <optional>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual uint64_t NowMs() const = 0;
};

// Monotonic milliseconds (steady clock).
class SteadyClock final : public IClock {
public:
    uint64_t NowMs() const override;
};

// A clock that moves only when told to. Thread-safe.
class ManualClock final : public IClock {
public:
    explicit ManualClock(uint64_t startMs = 1000) : now_(startMs) {}
    uint64_t NowMs() const override { return now_.load(); }
    void Set(uint64_t ms) { now_.store(ms); }
    void Advance(uint64_t ms) { now_.fetch_add(ms); }

private:
    std::atomic<uint64_t> now_;
};

// The tick of the installed clock (the steady clock unless a test installed another).
uint64_t GetTick64();

// Installs a clock for the lifetime of this object and restores the previous
// one after. The clock must outlive the guard.
class ScopedClock {
public:
    explicit ScopedClock(const IClock& clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    const IClock* previous_;
};

// Sleeps on the real clock; with a ManualClock installed, advances it instead,
// so code that waits in small steps runs in simulated time.
void SleepMs(uint64_t ms);

}  // namespace platform

namespace platform {

// A calendar date and time, as the wall clock shows it.
struct TCivilTime {
    int Year = 0, Month = 0, Day = 0, Hour = 0, Minute = 0, Second = 0;
    int Millisecond = 0;
};

// The local wall-clock time of a UTC moment, with the time zone's rules for
// that moment (daylight saving included). None for a date that does not exist.
std::optional<TCivilTime> UtcToLocal(const TCivilTime& utc);
// Whether the date exists (31 February does not).
bool IsValidCivil(const TCivilTime& t);
// The local wall-clock time now, with milliseconds.
TCivilTime LocalNow();

}  // namespace platform
