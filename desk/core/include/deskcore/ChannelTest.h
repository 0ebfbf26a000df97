#pragma once
// One channel's test as the operator drives it: presenting a train, modes,
// the end. The channel view passes every request through this object, and
// the certificate form will sit on the same one.
#include <cstdint>
#include <functional>

namespace algo { class TDiagnosticInfo; }
namespace stand { class TVOKT; class TChannel; }

namespace desk {

class TChannelTest {
public:
    // `basePressure` is the pressure a channel is left at after its train
    // (PressAfterCloseTrain).
    TChannelTest(algo::TDiagnosticInfo& diagnostics, stand::TVOKT& stand, int controller, int channel,
                 double basePressure);

    // The mode the diagnostics engine runs on the channel (-1: no train).
    int Mode() const;
    bool IsBusy() const;
    // Requests a mode and returns the mode the channel is in afterwards.
    // Presenting (0) puts the channel on the polling list; ending (-1)
    // sends the base pressure and keeps the channel polled until the
    // controller has taken it.
    int SetMode(int mode);

    void SetRadioMode(bool on) { radio_ = on; }
    bool RadioMode() const { return radio_; }
    bool Saved = false;
    bool Diagnostic = false;
    // Starts a diagnostic search by `start` (the form taking the search's
    // mode). The test counts as diagnostic while the search starts; when
    // `start` refuses, the flag is put back, so the channel keeps the
    // buttons it had before. Returns what `start` returned.
    bool StartSearch(const std::function<bool()>& start);
    // The tick the test began (presenting the train), -1 without a test.
    int64_t BeginTick() const { return beginTick_; }

    // Whether the channel still waits for its final set-point to leave;
    // Release checks and lets the channel go once it has.
    bool Releasing() const { return releasing_; }
    void Release();

    int Controller() const { return controller_; }
    int Channel() const { return channel_; }

private:
    stand::TChannel* StandChannel() const;

    algo::TDiagnosticInfo& diagnostics_;
    stand::TVOKT& stand_;
    int controller_;
    int channel_;
    double basePressure_;
    bool radio_ = false;
    bool releasing_ = false;
    int64_t beginTick_ = -1;
};

}  // namespace desk
