#pragma once
// A train on one channel: its brake pipe from the stand's outlet (the head)
// to the last wagon (the tail), the air it leaks and takes while charging,
// the head and tail blocks, and the brake waves that run along it. Stepped
// by explicit time, like the rest of the simulator.
//
// The pipe is one cell per wagon. The first cell is the stand's outlet: it
// holds whatever pressure the regulator makes. Air flows from cell to cell in
// proportion to the pressure difference and leaks from every cell in
// proportion to its pressure, so a steady pipe falls a little from head to
// tail and a long train's tail lags behind the head. The stand's flow meter
// sees all the air going into the train.
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

namespace sim {

constexpr double kWagonLengthM = 14.0;

struct TTrainConfig {
    int wagons = 60;
    double leak = 40.0;           // leak of the whole train, flow units per atm
    double waveSpeed = 280.0;     // brake wave head -> tail, m/s
    double waveSpeedUp = 280.0;   // brake wave tail -> head, m/s
    int sensitiveWagon = 0;       // a brake that applies by itself on a slow drop; 0: none
    double sensitiveDrop = 0.15;  // ... once its pipe pressure fell this far (atm)
    int narrowingWagon = 0;       // the pipe is narrowed between wagon k and k + 1; 0: none
    double narrowingFactor = 1000; // ... and passes this many times less air there
    double narrowingWaveDelay = 20.0;  // a brake wave loses this much time (s) crossing it
    int closedCockWagon = 0;      // the end cock between wagon k and k + 1 is closed; 0: none
    double intensiveLeak = 0.0;   // an extra leak, flow units per atm; 0: none
    int intensiveLeakWagon = 0;   // ... at this wagon; 0: the middle of the train
    double intensiveLeakStart = 0.0;  // ... opening this many seconds after the start
    double flowNoise = 0.0;       // the meter's reading wanders by up to this much either way
    uint32_t seed = 1;            // ... always the same way for the same seed

    double LengthM() const { return wagons * kWagonLengthM; }
};

class TTrain {
public:
    explicit TTrain(const TTrainConfig& config, uint64_t nowMs = 0);

    // Moves the train on to `nowMs` (earlier times are ignored) while the
    // stand's outlet goes in a straight line from its last pressure to
    // `outletAtm`.
    void Advance(uint64_t nowMs, double outletAtm);

    // Pressures, atm. The head block sits at the outlet, the tail block at
    // the end of the last wagon.
    double HeadPressure() const { return pressure_.front(); }
    double TailPressure() const { return pressure_.back(); }
    double PressureAt(int wagon) const;  // wagon 1 ... wagons
    // What the stand's flow meter reads (150 ... 3000): the leak plus the air
    // that raises the pipe's pressure.
    double Flow() const { return flow_; }

    // Brake waves as the blocks saw them: the model time (ms) at which a wave
    // reached the head or the tail block, the oldest not yet acknowledged
    // first; nothing until a wave has arrived.
    std::optional<uint64_t> HeadWave() const;
    std::optional<uint64_t> TailWave() const;
    void AckHeadWave();
    void AckTailWave();

    // The tail block's valve (the radio command VALVE): vents the tail for a
    // while and starts a wave toward the head.
    void OpenTailValve();
    bool TailValveOpen() const { return now_ < valveUntil_; }

    // Fills the whole pipe to `atm` at once (a train that arrives charged).
    void Fill(double atm);
    void SetLeak(double perAtm);
    void SetIntensiveLeak(double perAtm);

    const TTrainConfig& Config() const { return config_; }
    uint64_t Now() const { return now_; }

private:
    void Substep(double seconds, double outletAtm);
    void UpdateLeaks();
    int IntensiveLeakCell() const;
    void WatchBrakes();
    void BrakesApplied();
    void StartWave(double fromM);
    void AddDischarges();
    // Travel time (ms) of a wave between two points, or nothing when a
    // closed cock lies between them.
    std::optional<uint64_t> TravelMs(double fromM, double toM) const;
    double ConductanceOfLink(int link) const;

    TTrainConfig config_;
    uint64_t now_ = 0;
    uint64_t start_ = 0;
    double outlet_ = 0.0;
    double flow_ = 150.0;
    std::vector<double> pressure_;  // per cell, head first
    std::vector<double> leak_;      // per cell, flow units per atm
    std::vector<double> vent_;      // per cell, flow units per atm to the open air
    std::vector<double> diag_, upper_, rhs_;  // scratch for the implicit step
    std::deque<std::pair<uint64_t, double>> headHistory_;  // recent (ms, atm) at the head
    bool intensiveOpen_ = false;
    bool applied_ = false;          // the train's brakes are on
    double appliedLowHead_ = 0.0;   // lowest head pressure while applied
    double tailAtApply_ = 0.0;      // ... and the tail's, from the application on
    double appliedLowTail_ = 0.0;
    double sensitiveRef_ = 0.0;     // charged pressure at the sensitive brake
    uint64_t valveUntil_ = 0;
    struct TWaveFront {
        uint64_t start;
        double fromM;
    };
    std::vector<TWaveFront> fronts_;  // waves still running or still drawing air
    std::vector<uint64_t> headWaves_, tailWaves_;  // arrival times, sorted
    std::minstd_rand random_;
};

}  // namespace sim
