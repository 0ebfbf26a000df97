/*
 * Judges whether a reading has settled, from a sliding window of timed values. Add fills the
 * window and trims it, and the other calculations work on what it holds. IsStable combines the
 * slope from Angle with the spread from Range and compares them with the configured tolerances.
 * Angle uses the real ticks, while StdDev and Trend number the samples and ignore their spacing.
 */
#include "stand/Stability.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

namespace stand {

namespace {

// Divisors smaller than this are treated as zero.
constexpr double Zero = 1e-20;
constexpr double DegreesPerRadian = 57.295779513082320877;

}  // namespace

std::optional<TValueStabylity> TStabylity::Add(double v) {
    const uint64_t now = platform::GetTick64();
    // Samples are kept at least 900 ms apart; one that comes sooner is dropped and the caller gets
    // nullopt.
    if (!Values.empty() && int64_t(now - Values.back().Tick) <= 899) return std::nullopt;
    Values.push_back({now, v});
    const int64_t windowMs = int64_t(WindowStabylity) * 1000;
    // Both limits must be exceeded before the oldest goes. With a window of 10 and a sample each
    // second, 11 samples span exactly 10 s and stay; the twelfth makes it 11 s and pushes one out.
    while (int(Values.size()) > WindowStabylity &&
           int64_t(Values.back().Tick - Values.front().Tick) > windowMs)
        Values.pop_front();
    return Values.back();
}

void TStabylity::Delete(int index) {
    if (index < 0 || index >= int(Values.size())) return;
    Values.erase(Values.begin() + index);
}

double TStabylity::Range() const {
    // The starting bounds are crossed, so an empty window gives a range of 200000 and does not
    // look narrow.
    double lo = 100000.0;
    double hi = -100000.0;
    for (const TValueStabylity& s : Values) {
        lo = std::min(lo, s.Value);
        hi = std::max(hi, s.Value);
    }
    return std::fabs(hi - lo);
}

// Fits a least-squares line through the window and returns its slope in degrees. Values 0, 1, 2
// taken a second apart give sums 6, 3, 14 and 8, so d is -6, the numerator is -6, the slope is 1
// and the angle 45.
TAngle TStabylity::Angle() const {
    const double n = double(Values.size());
    if (Values.size() < 2) return {};
    const uint64_t t0 = Values.front().Tick;
    // The values are taken relative to the oldest one: the slope is the same,
    // but a flat line then sums to exactly 0. Summed as they stand, a reading
    // like 4.9983 held for ten seconds leaves a rounding residue of 1e-15
    // degrees, and with a tolerance of 0 degrees a flat line would never count.
    const double y0 = Values.front().Value;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const TValueStabylity& s : Values) {
        // Time is in seconds with the oldest sample at 1; the shift leaves the slope alone and
        // keeps sxx above zero.
        const double x = (double(int64_t(s.Tick - t0)) + 1000.0) / 1000.0;
        const double y = s.Value - y0;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    if (sxx < Zero) return {};
    const double d = sx * sx - n * sxx;
    const double slope = std::fabs(d) > Zero ? (sx * sy - n * sxy) / d : 90.0;
    return {true, std::atan(slope) * DegreesPerRadian};
}

bool TStabylity::IsStable() const {
    // A window that is not yet full is never stable, however flat it looks.
    if (int(Values.size()) < WindowStabylity) return false;
    const TAngle angle = Angle();
    const double range = Range();
    const bool flat = std::fabs(angle.Degrees) <= AngleStabylity;
    if (!UseLowModeStab) return angle.Ok && flat && range <= PorogStab;
    // Low pressures wander more: a flat line may spread twice as far, and a
    // narrow band counts whatever its slope.
    return (flat && range <= 2.0 * PorogStab) || range <= PorogStab;
}

// Spread around the mean, divided by n: values 2 and 4 give 1. A single sample makes d zero and
// returns 0, and so does a fitted change of 100 or more across the window.
double TStabylity::StdDev() const {
    const double n = double(Values.size());
    if (Values.empty()) return 0.0;
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    double k = 1.0;
    for (const TValueStabylity& s : Values) {
        sx += k;
        sy += s.Value;
        sxx += k * k;
        sxy += k * s.Value;
        k += 1.0;
    }
    const double d = n * sxx - sx * sx;
    if (std::fabs(d) <= Zero) return 0.0;
    const double slope = (n * sxy - sx * sy) / d;
    if (std::fabs(slope * n) >= 100.0) return 0.0;
    const double mean = sy / n;
    double sq = 0.0;
    for (const TValueStabylity& s : Values) sq += (s.Value - mean) * (s.Value - mean);
    return std::sqrt(sq / n);
}

double TStabylity::Trend() const {
    const double n = double(Values.size());
    // s1 is the sum of the ranks 1 to n and s2 the sum of their squares; an empty window has s1 of
    // 0 and returns 100.
    const double s1 = n * (n + 1.0) / 2.0;
    if (std::fabs(s1) <= Zero) return 100.0;
    const double s2 = n * (n + 1.0) * (2.0 * n + 1.0) / 6.0;
    double sy = 0, sky = 0;
    double k = n;  // the oldest sample has the highest rank
    for (const TValueStabylity& s : Values) {
        sy += s.Value;
        sky += k * s.Value;
        k -= 1.0;
    }
    const double den = s1 - s2 * n / s1;
    const double a = std::fabs(den) <= Zero ? 0.0 : (sky - s2 * sy / s1) / den;
    // Ranks fall with time, so a rising series has a negative trend: 0, 1, 2 give a = 3 and a
    // result of -1.
    return (sy - a * n) / s1;
}

void TStabylity::ReadSettings(const platform::TIniFile& ini, std::string_view section,
                              std::string_view prefix) {
    const std::string p(prefix);
    const int window = ini.ReadInteger(section, p + "WindowStabylity", WindowStabylity);
    // A window below 1 would let IsStable accept an empty list, so the default replaces it.
    WindowStabylity = window >= 1 ? window : DefaultWindowStabylity;
    AngleStabylity = app::ReadFloat(ini, section, p + "AngleStabylity", AngleStabylity);
    PorogStab = app::ReadFloat(ini, section, p + "PorogStab", PorogStab);
    UseLowModeStab = ini.ReadBool(section, p + "UseLowModeStab", UseLowModeStab);
}

void TStabylity::WriteSettings(platform::TIniFile& ini, std::string_view section,
                               std::string_view prefix) const {
    const std::string p(prefix);
    ini.WriteInteger(section, p + "WindowStabylity", WindowStabylity);
    ini.WriteString(section, p + "AngleStabylity", app::FormatFloat(AngleStabylity));
    ini.WriteString(section, p + "PorogStab", app::FormatFloat(PorogStab));
    ini.WriteBool(section, p + "UseLowModeStab", UseLowModeStab);
}

}  // namespace stand
