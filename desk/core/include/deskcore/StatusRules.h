#pragma once
// The main window's status rules: the feed-line "no link" count and the
// once-a-minute stand error box.
#include <cstdint>
#include <string>

namespace desk {

// Counts feed-line readings of "no value" in a row; ten of them mean the
// stand no longer answers. Any good reading starts the count again.
class TNoLinkCounter {
public:
    static constexpr int Limit = 10;
    // Takes one reading; true when this one completes ten lost readings in a
    // row (the count then starts again).
    bool Take(double reading);
    int Count() const { return count_; }

private:
    int count_ = 0;
};

// Panel 0 for the selected channel: "  <page>, Давление НМ: <value unit>",
// or the no-link text when `lost` is set. Negative readings show as 0.
std::string FeedLineText(const std::string& pageCaption, double reading, bool lost, int unit);

// At most one stand error box a minute; errors that are not shown are still
// worth logging, which the caller does when Show is false.
class TStandErrorGate {
public:
    static constexpr int64_t IntervalMs = 60000;
    bool Show(int64_t nowMs);

private:
    int64_t last_ = -1;
};

// Panel 4: minutes and seconds since the test began, "mm:ss" or "mm ss"
// in step with the clock's blink; empty without a test.
std::string TestTimeText(int64_t beginTick, int64_t nowTick, bool blink);
// Panel 1 and 2 of the clock.
std::string ClockText(int hour, int minute, bool blink);
// "Среда 16.12.2026": the Russian day name with a capital, then the date.
std::string WeekdayDateText(int weekday /*0 Sunday*/, int day, int month, int year);

}  // namespace desk
