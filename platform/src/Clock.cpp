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

ScopedClock::ScopedClock(const IClock& clock) : previous_(Installed().exchange(&clock)) {}

ScopedClock::~ScopedClock() { Installed().store(previous_); }

void SleepMs(uint64_t ms) {
    const IClock* clock = Installed().load();
    if (auto* manual = dynamic_cast<const ManualClock*>(clock)) {
        const_cast<ManualClock*>(manual)->Advance(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace platform
