#pragma once
// Brake-pipe density: the norm by train length, the shown text of a measured
// value and the verdict on both positions. The certificate form colours its
// values from the same verdict the journal page prints, so the two never
// disagree about a train.
#include <optional>
#include <string>
#include <string_view>

namespace journal { class TVU45Proxy; }

namespace cert {

// The certificate keeps only ">90" above this many seconds.
constexpr int DensityShownMax = 90;

// Minimum density time in seconds for a train of this many axles: the first
// row whose axle limit exceeds the count. None for no axles (0 or fewer) and
// for trains of 480 axles or more, which have no norm.
std::optional<int> DensityNorm(int axles);

// The norm relaxed to 90 % when the charging pressure (atm) is at least 5.3.
std::optional<double> RequiredDensity(int axles, double chargePressure);

// A measured value as the form shows and stores it: ">90" above 90 s, the
// seconds otherwise, "'" appended for a check made with unstable leaks.
// Empty for a negative (not measured) value.
std::string DensityShownText(int seconds, bool unstable);

// The value the certificate keeps for a measured time: ">90" reads back as
// 90. The form judges what it keeps, so that the journal page, reading the
// stored texts, reaches the same verdict.
int DensityKept(int seconds);

// The piece a shown density adds to the label of a chart point:
// "Пл." + shown text + "#" + "-1" when it is shown red, "0" otherwise.
std::string DensityLabel(const std::string& shown, bool red);
// A chart label read back for drawing: a density label loses its "#" and
// flag, and is red for any non-zero flag ("-1" as written here, "1" from
// converted journals). Other labels come back unchanged and black.
struct TChartLabel {
    std::string Text;
    bool Red = false;
};
TChartLabel ReadChartLabel(std::string_view label);

struct TDensityInput {
    // Seconds as kept (DensityKept) in release position and after braking;
    // negative: not measured.
    int Release = -1;
    int Brake = -1;
    int Axles = -1;              // below 1: not given
    double ChargePressure = -1;  // atm
    bool Unstable = false;       // measured while the leaks were not stable
};

struct TDensityVerdict {
    bool ReleaseMeasured = true;
    bool BrakeMeasured = true;
    bool ReleaseInNorm = true;
    bool BrakeInNorm = true;
    bool AxlesGiven = true;
    bool BrakeWorse = false;  // after braking more than 10 % below release
    bool Unstable = false;
    // Each line ends with "\r\n".
    std::string Text;

    bool Passed() const;
    // The text without its last line break (the hint).
    std::string Hint() const;
    // Colours of the two values on the form.
    bool ReleaseShownOk() const { return ReleaseInNorm; }
    bool BrakeShownOk() const { return BrakeInNorm && !BrakeWorse; }
};

TDensityVerdict DensityVerdict(const TDensityInput& input);
// From a stored certificate: AllOs, DensityGo, DensityBrake, PressureGo (in
// the record's unit) and the unstable mark "'" of either density.
TDensityVerdict DensityVerdict(const journal::TVU45Proxy& record);

}  // namespace cert
