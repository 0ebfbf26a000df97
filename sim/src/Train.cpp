#include "sim/Train.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Air a wagon holds per atm (pipe and reservoirs), as flow units per atm/s:
// charging 60 wagons at 0.1 atm/s takes about 2400 flow units, and a train
// cut off from the stand loses its pressure over ten minutes or so.
constexpr double kWagonCapacity = 400.0;
// Air one wagon-to-wagon link passes per atm of difference: a healthy
// 60-wagon train with the usual leak ends about 0.2 atm lower at the tail.
constexpr double kLinkConductance = 30000.0;
constexpr double kSteadySeconds = 1e9;
constexpr uint64_t kMaxSubstepMs = 50;
// Longer gaps are covered in this many steps; the implicit step stays stable.
constexpr uint64_t kMaxSubsteps = 12000;

constexpr double kFlowFloor = 150.0;
constexpr double kFlowCeiling = 3000.0;

// A service brake application: the head falls this much within the window.
constexpr double kBrakeDrop = 0.25;
constexpr uint64_t kBrakeWindowMs = 5000;
// A fall of the head faster than this (within the window) is not the slow
// fall a sensitive brake answers.
constexpr double kSlowDrop = 0.1;
// The brakes release once the pipe rises this much above its lowest point.
constexpr double kReleaseRise = 0.1;

constexpr uint64_t kValveOpenMs = 10000;
constexpr double kValveConductance = 200.0;
// Each brake the wave reaches takes pipe air for a few seconds (its
// additional discharge), so an application shows on the stand's meter.
constexpr uint64_t kDischargeMs = 5000;
constexpr double kDischargeConductance = 4.0;
// The brakes have released once the tail is back where it was when they applied.
constexpr double kTailRecovered = 0.05;

constexpr int kMostWagons = 1000;

// Wave lists nobody reads are kept short.
constexpr size_t kMaxWaves = 16;

void AddArrival(std::vector<uint64_t>& waves, uint64_t at) {
    waves.insert(std::upper_bound(waves.begin(), waves.end(), at), at);
    if (waves.size() > kMaxWaves) waves.erase(waves.begin());
}

}  // namespace

TTrain::TTrain(const TTrainConfig& config, uint64_t nowMs)
    : config_(config), now_(nowMs), start_(nowMs), random_(config.seed) {
    // A fault placed where the train has no wagon is no fault.
    config_.wagons = std::clamp(config_.wagons, 1, kMostWagons);
    auto place = [&](int& wagon, int last) {
        if (wagon < 0 || wagon > last) wagon = 0;
    };
    place(config_.sensitiveWagon, config_.wagons);
    place(config_.intensiveLeakWagon, config_.wagons);
    place(config_.narrowingWagon, config_.wagons - 1);
    place(config_.closedCockWagon, config_.wagons - 1);
    config_.waveSpeed = std::max(1.0, config_.waveSpeed);
    config_.waveSpeedUp = std::max(1.0, config_.waveSpeedUp);
    config_.narrowingFactor = std::max(1.0, config_.narrowingFactor);
    config_.narrowingWaveDelay = std::max(0.0, config_.narrowingWaveDelay);
    config_.leak = std::max(0.0, config_.leak);
    config_.intensiveLeak = std::max(0.0, config_.intensiveLeak);
    config_.intensiveLeakStart = std::max(0.0, config_.intensiveLeakStart);
    config_.flowNoise = std::max(0.0, config_.flowNoise);
    size_t cells = static_cast<size_t>(config_.wagons);
    pressure_.assign(cells, 0.0);
    vent_.assign(cells, 0.0);
    diag_.assign(cells, 0.0);
    upper_.assign(cells, 0.0);
    rhs_.assign(cells, 0.0);
    UpdateLeaks();
}

double TTrain::PressureAt(int wagon) const {
    int cell = std::clamp(wagon, 1, config_.wagons) - 1;
    return pressure_[static_cast<size_t>(cell)];
}

std::optional<uint64_t> TTrain::HeadWave() const {
    if (headWaves_.empty() || headWaves_.front() > now_) return std::nullopt;
    return headWaves_.front();
}

std::optional<uint64_t> TTrain::TailWave() const {
    if (tailWaves_.empty() || tailWaves_.front() > now_) return std::nullopt;
    return tailWaves_.front();
}

void TTrain::AckHeadWave() {
    if (HeadWave()) headWaves_.erase(headWaves_.begin());
}

void TTrain::AckTailWave() {
    if (TailWave()) tailWaves_.erase(tailWaves_.begin());
}

void TTrain::OpenTailValve() {
    valveUntil_ = now_ + kValveOpenMs;
    // Venting the tail is a brake application from the tail end.
    BrakesApplied();
    StartWave(config_.LengthM());
}

void TTrain::Fill(double atm) {
    atm = std::max(0.0, atm);
    std::fill(pressure_.begin(), pressure_.end(), atm);
    // One implicit step of practically endless length is the steady state:
    // the train arrives with its gradient already there. Wagons behind a
    // closed cock were filled before it was closed.
    Substep(kSteadySeconds, atm);
    if (config_.closedCockWagon > 0) {
        std::fill(pressure_.begin() + config_.closedCockWagon, pressure_.end(), atm);
    }
    outlet_ = atm;
    applied_ = false;
    if (config_.sensitiveWagon > 0) sensitiveRef_ = PressureAt(config_.sensitiveWagon);
    headHistory_.clear();
}

void TTrain::SetLeak(double perAtm) {
    config_.leak = std::max(0.0, perAtm);
    UpdateLeaks();
}

void TTrain::SetIntensiveLeak(double perAtm) {
    config_.intensiveLeak = std::max(0.0, perAtm);
    config_.intensiveLeakStart = 0;
    UpdateLeaks();
}

int TTrain::IntensiveLeakCell() const {
    int wagon = config_.intensiveLeakWagon > 0 ? config_.intensiveLeakWagon : (config_.wagons + 1) / 2;
    return std::clamp(wagon, 1, config_.wagons) - 1;
}

void TTrain::UpdateLeaks() {
    leak_.assign(pressure_.size(), config_.leak / config_.wagons);
    intensiveOpen_ = config_.intensiveLeak > 0 &&
                     now_ >= start_ + static_cast<uint64_t>(config_.intensiveLeakStart * 1000.0);
    if (intensiveOpen_) leak_[static_cast<size_t>(IntensiveLeakCell())] += config_.intensiveLeak;
}

double TTrain::ConductanceOfLink(int link) const {
    // Link k joins wagon k and wagon k + 1.
    if (link == config_.closedCockWagon) return 0.0;
    if (link == config_.narrowingWagon) return kLinkConductance / std::max(1.0, config_.narrowingFactor);
    return kLinkConductance;
}

void TTrain::Advance(uint64_t nowMs, double outletAtm) {
    outletAtm = std::max(0.0, outletAtm);
    if (nowMs <= now_) {
        outlet_ = outletAtm;
        pressure_.front() = outletAtm;
        return;
    }
    uint64_t total = nowMs - now_;
    uint64_t steps = std::clamp<uint64_t>((total + kMaxSubstepMs - 1) / kMaxSubstepMs, 1, kMaxSubsteps);
    double from = outlet_;
    uint64_t start = now_;
    for (uint64_t k = 1; k <= steps; ++k) {
        uint64_t at = start + total * k / steps;
        double outlet = from + (outletAtm - from) * static_cast<double>(k) / static_cast<double>(steps);
        double seconds = static_cast<double>(at - now_) / 1000.0;
        now_ = at;
        if (!intensiveOpen_ && config_.intensiveLeak > 0) UpdateLeaks();
        Substep(seconds, outlet);
        WatchBrakes();
    }
    outlet_ = outletAtm;
}

// One implicit (backward Euler) step of the cells behind the outlet: a
// tridiagonal system, solved by the Thomas algorithm. The air that went into
// the train during the step is what the stand's meter saw.
void TTrain::Substep(double seconds, double outletAtm) {
    size_t n = pressure_.size();
    std::fill(vent_.begin(), vent_.end(), 0.0);
    if (TailValveOpen()) vent_[n - 1] += kValveConductance;
    AddDischarges();

    double stored = 0.0;
    for (double p : pressure_) stored += p;
    double capacity = kWagonCapacity / seconds;

    pressure_[0] = outletAtm;
    // Forward sweep: diag_ and rhs_ become the eliminated system.
    for (size_t i = 1; i < n; ++i) {
        double left = ConductanceOfLink(static_cast<int>(i));
        double right = i + 1 < n ? ConductanceOfLink(static_cast<int>(i + 1)) : 0.0;
        double b = capacity + left + right + leak_[i] + vent_[i];
        double d = capacity * pressure_[i];
        if (i == 1) {
            d += left * outletAtm;
        } else {
            double m = -left / diag_[i - 1];
            b -= m * upper_[i - 1];
            d -= m * rhs_[i - 1];
        }
        diag_[i] = b;
        upper_[i] = -right;
        rhs_[i] = d;
    }
    for (size_t i = n - 1; i >= 1; --i) {
        double next = i + 1 < n ? pressure_[i + 1] : 0.0;
        pressure_[i] = std::max(0.0, (rhs_[i] - upper_[i] * next) / diag_[i]);
    }

    double now = 0.0;
    double lost = 0.0;
    for (size_t i = 0; i < n; ++i) {
        now += pressure_[i];
        lost += (leak_[i] + vent_[i]) * pressure_[i];
    }
    double intake = kWagonCapacity * (now - stored) / seconds + lost;
    if (config_.flowNoise > 0) intake += std::uniform_real_distribution<double>(-1.0, 1.0)(random_) * config_.flowNoise;
    flow_ = std::clamp(kFlowFloor + intake, kFlowFloor, kFlowCeiling);
}

void TTrain::BrakesApplied() {
    applied_ = true;
    appliedLowHead_ = HeadPressure();
    tailAtApply_ = TailPressure();
    appliedLowTail_ = tailAtApply_;
}

void TTrain::WatchBrakes() {
    double head = HeadPressure();
    headHistory_.emplace_back(now_, head);
    while (!headHistory_.empty() && headHistory_.front().first + kBrakeWindowMs < now_) headHistory_.pop_front();
    double recentHigh = head;
    for (const auto& sample : headHistory_) recentHigh = std::max(recentHigh, sample.second);
    double fall = recentHigh - head;

    if (applied_) {
        appliedLowHead_ = std::min(appliedLowHead_, head);
        // Released by raising the pipe at the head, or, when the head stayed
        // where it was (a vent at the tail), once the tail has come back.
        appliedLowTail_ = std::min(appliedLowTail_, TailPressure());
        bool tailBack = appliedLowTail_ <= tailAtApply_ - kReleaseRise && TailPressure() >= tailAtApply_ - kTailRecovered;
        bool released = head - appliedLowHead_ >= kReleaseRise || tailBack;
        if (TailValveOpen()) released = false;
        if (!released) return;
        applied_ = false;
        headHistory_.clear();
        if (config_.sensitiveWagon > 0) sensitiveRef_ = PressureAt(config_.sensitiveWagon);
        return;
    }
    if (fall >= kBrakeDrop) {
        BrakesApplied();
        StartWave(0.0);
        return;
    }
    if (config_.sensitiveWagon <= 0) return;
    double local = PressureAt(config_.sensitiveWagon);
    sensitiveRef_ = std::max(sensitiveRef_, local);
    if (fall < kSlowDrop && sensitiveRef_ - local >= config_.sensitiveDrop) {
        BrakesApplied();
        StartWave(config_.sensitiveWagon * kWagonLengthM);
    }
}

void TTrain::StartWave(double fromM) {
    fronts_.push_back({now_, fromM});
    if (auto ms = TravelMs(fromM, 0.0)) AddArrival(headWaves_, now_ + *ms);
    if (auto ms = TravelMs(fromM, config_.LengthM())) AddArrival(tailWaves_, now_ + *ms);
}

void TTrain::AddDischarges() {
    // A front is done once it has passed the far end and its brakes have drunk.
    double slowest = std::min(config_.waveSpeed, config_.waveSpeedUp);
    double longest = config_.LengthM() / slowest + config_.narrowingWaveDelay;
    uint64_t lifetime = static_cast<uint64_t>(longest * 1000.0) + kDischargeMs;
    std::erase_if(fronts_, [&](const TWaveFront& f) { return f.start + lifetime < now_; });
    for (const TWaveFront& front : fronts_) {
        for (size_t i = 0; i < vent_.size(); ++i) {
            auto travel = TravelMs(front.fromM, (static_cast<double>(i) + 1) * kWagonLengthM);
            if (!travel) continue;
            uint64_t reached = front.start + *travel;
            if (now_ >= reached && now_ < reached + kDischargeMs) vent_[i] += kDischargeConductance;
        }
    }
}

std::optional<uint64_t> TTrain::TravelMs(double fromM, double toM) const {
    double low = std::min(fromM, toM);
    double high = std::max(fromM, toM);
    // A point k x 14 m is the joint between wagon k and k + 1; a wave that
    // starts at a wagon's brake is on the head side of that joint.
    auto between = [&](int wagon) {
        double at = wagon * kWagonLengthM;
        return wagon > 0 && low <= at && at < high;
    };
    if (between(config_.closedCockWagon)) return std::nullopt;
    double speed = toM < fromM ? config_.waveSpeedUp : config_.waveSpeed;
    double seconds = (high - low) / speed;
    if (between(config_.narrowingWagon)) seconds += config_.narrowingWaveDelay;
    return static_cast<uint64_t>(std::llround(seconds * 1000.0));
}

}  // namespace sim
