#pragma once
// The link quality test: for a given time the polling thread sends one
// channel nothing but measurement requests and reports the share of good
// replies.
#include <cstdint>
#include <functional>

namespace stand {

class TLinkTest {
public:
    // (sent, ok, percent)
    using TReportHandler = std::function<void(int, int, double)>;

    bool StartTest(int channel, int controller, TReportHandler onReport, int64_t durationMs);
    bool Running() const;
    bool Finished() const;
    double Percent() const;
    void Report(int sent, int ok);
    void ClearStart() { Start = -1; }

    int64_t Start = -1;   // tick, -1 when no test
    int Channel = 0;
    int Ok = 0;
    int64_t Duration = 0; // ms
    int Sent = 0;
    TReportHandler OnReport;
    int Controller = 0;
};

}  // namespace stand
