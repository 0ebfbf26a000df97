#pragma once
// Settling detector of a reading device: keeps about one filtered value per
// second over a time window and calls the values stable when the least-squares
// line through them is flat enough and their spread small enough.
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace platform { class TIniFile; }

namespace stand {

struct TValueStabylity {
    uint64_t Tick = 0;
    double Value = 0;
};

struct TAngle {
    bool Ok = false;
    double Degrees = 90.0;
};

class TStabylity {
public:
    // Stores v when the list is empty or the newest sample is more than
    // 899 ms old; returns what was stored.
    std::optional<TValueStabylity> Add(double v);
    bool IsStable() const;
    double Range() const;        // |max - min|; 200000 for an empty list
    TAngle Angle() const;        // slope of the values over seconds, degrees
    double StdDev() const;       // spread around the mean; 0 for a ramp
    double Trend() const;        // slope against age rank, newest = 1
    int SampleCount() const { return int(Values.size()); }
    void Clear() { Values.clear(); }
    void Delete(int index);

    // Keys prefix+"WindowStabylity", "AngleStabylity", "PorogStab",
    // "UseLowModeStab"; missing values keep the current ones, a window of
    // less than one second becomes the default 10.
    void ReadSettings(const platform::TIniFile& ini, std::string_view section, std::string_view prefix);
    void WriteSettings(platform::TIniFile& ini, std::string_view section, std::string_view prefix) const;

    std::deque<TValueStabylity> Values;  // oldest first
    int WindowStabylity = 10;            // seconds
    double AngleStabylity = 0.0;         // degrees
    double PorogStab = 1000.0;           // value units
    bool UseLowModeStab = false;
};

constexpr int DefaultWindowStabylity = 10;
constexpr std::string_view StabilitySection = "Stability";

}  // namespace stand
