/*
 * Judges brake density from times in seconds: it looks up the norm for an axle count, compares the
 * release and brake times with it and with each other, and builds the verdict text. The record
 * overload of DensityVerdict only reads stored fields into a TDensityInput and passes it to the
 * other overload, so both callers get the same judgement. Negative seconds mean "not measured"
 * throughout. The text helpers turn times into shown values and chart labels, and ReadChartLabel
 * splits such a label again at its '#'.
 */
#include "cert/Density.h"

#include "app/Vocabulary.h"
#include "journal/VU45Proxy.h"
#include "Numbers.h"

#include <algorithm>
#include <cstdint>

namespace cert {

namespace {

// AxlesBelow is an exclusive upper bound: 99 axles take 58 s from the first row, 100 axles already
// take 40 s from the second.
struct TNormRow {
    int AxlesBelow;
    int Seconds;
};
// Rows must stay in ascending order of AxlesBelow, because the lookup returns the first row whose
// bound exceeds the axle count.
constexpr TNormRow DensityNorms[] = {
    {100, 58}, {150, 40}, {200, 29}, {250, 25}, {300, 23}, {350, 20}, {400, 17}, {450, 15}, {480, 13},
};

// From this charging pressure (atm) on, the required time is 90 % of the norm.
constexpr double HighChargePressure = 5.3;

// A missing measurement or a missing norm does not count as low. The comparison is strict, so 25 s
// against a required 25 s is in norm.
bool BelowRequired(int seconds, const std::optional<double>& required) {
    return seconds >= 0 && required && seconds < *required;
}

// More than 10 % lower after braking than in release position; a release
// value below 1 s gives no ratio.
bool BrakeMuchWorse(int release, int brake) {
    if (release < 1 || brake < 0)
        return false;
    // Whole-number arithmetic keeps the 10 % limit exact: 100 against 90 gives 100 > 100, false,
    // while 100 against 89 gives 110 > 100, true. The 64-bit type keeps the multiplication by ten
    // from overflowing.
    return 10 * (int64_t(release) - brake) > release;
}

}  // namespace

std::optional<int> DensityNorm(int axles) {
    if (axles <= 0)
        return std::nullopt;
    for (const TNormRow& row : DensityNorms)
        if (axles < row.AxlesBelow)
            return row.Seconds;
    // From 480 axles on there is no norm, so no time can be judged low.
    return std::nullopt;
}

// The result is fractional because of the reduction: 220 axles need 25 s, or 22.5 s from 5.3 atm
// on. An unknown charging pressure of -1 leaves the full norm in force.
std::optional<double> RequiredDensity(int axles, double chargePressure) {
    const auto norm = DensityNorm(axles);
    if (!norm)
        return std::nullopt;
    // The charging pressure may come back from MPa text (0,53 x 10), a hair
    // below 5.3.
    if (chargePressure >= HighChargePressure - 1e-9)
        return *norm * 0.9;
    return double(*norm);
}

// Values beyond the shown maximum become equal, so a drop between two of them is no longer judged:
// with a maximum of 90, 150 and 95 both become 90.
int DensityKept(int seconds) { return std::min(seconds, DensityShownMax); }

std::string DensityShownText(int seconds, bool unstable) {
    if (seconds < 0)
        return {};
    std::string text = seconds > DensityShownMax ? ">" + std::to_string(DensityShownMax) : std::to_string(seconds);
    if (unstable)
        text += "'";
    return text;
}

std::string DensityLabel(const std::string& shown, bool red) {
    return "Пл." + shown + "#" + (red ? "-1" : "0");
}

// A label lacking either "Пл." or '#' comes back whole and not red, so "ЧТ5#1" keeps its "#1".
TChartLabel ReadChartLabel(std::string_view label) {
    const size_t hash = label.find('#');
    if (label.find("Пл.") == std::string_view::npos || hash == std::string_view::npos)
        return {std::string(label), false};
    // Any number other than 0 means red, so both "-1" and "1" do; a flag that is not a number
    // means not red.
    const auto flag = app::TryParseInt(label.substr(hash + 1));
    return {std::string(label.substr(0, hash)), flag && *flag != 0};
}

bool TDensityVerdict::Passed() const {
    return ReleaseMeasured && BrakeMeasured && ReleaseInNorm && BrakeInNorm && AxlesGiven && !BrakeWorse &&
           !Unstable;
}

std::string TDensityVerdict::Hint() const { return app::Trim(Text); }

TDensityVerdict DensityVerdict(const TDensityInput& input) {
    TDensityVerdict v;
    v.ReleaseMeasured = input.Release >= 0;
    v.BrakeMeasured = input.Brake >= 0;
    // This assignment starts the text and the later findings are appended to it, so their order
    // here is the order the reader sees.
    if (!v.ReleaseMeasured && !v.BrakeMeasured)
        v.Text = "Не выполнена проверка плотности.\r\n";
    else if (!v.ReleaseMeasured)
        v.Text = "Не выполнена проверка плотности на отпуске.\r\n";
    else if (!v.BrakeMeasured)
        v.Text = "Не выполнена проверка плотности на торможении.\r\n";

    v.AxlesGiven = input.Axles > 0;
    if (v.AxlesGiven) {
        // Both positions are judged: a low release value does not hide a low
        // value after braking.
        const auto required = RequiredDensity(input.Axles, input.ChargePressure);
        v.ReleaseInNorm = !BelowRequired(input.Release, required);
        v.BrakeInNorm = !BelowRequired(input.Brake, required);
    }
    v.BrakeWorse = BrakeMuchWorse(input.Release, input.Brake);
    v.Unstable = input.Unstable;

    if (v.Passed()) {
        // Passing requires both measurements, so no earlier message is overwritten here.
        v.Text = "Плотность в норме.\r\n";
        return v;
    }
    if (v.AxlesGiven) {
        if (!v.ReleaseInNorm)
            v.Text += "Низкая плотность на отпуске.\r\n";
        if (!v.BrakeInNorm)
            v.Text += "Низкая плотность на торможении.\r\n";
    } else {
        v.Text += "Не указано число осей.\r\n";
    }
    if (v.BrakeWorse)
        v.Text += "На торможении плотность ниже чем на отпуске более чем на 10%.\r\n";
    if (v.Unstable)
        v.Text += "Плотность измерена при нестабильной утечке в ТМ.\r\n";
    return v;
}

TDensityVerdict DensityVerdict(const journal::TVU45Proxy& record) {
    TDensityInput input;
    // Clamping keeps an oversized stored number from wrapping to a small or negative one: a huge
    // axle count ends beyond the norm table instead of looking like "not given".
    input.Release = ClampToInt(record.FieldInteger("DensityGo"));
    input.Brake = ClampToInt(record.FieldInteger("DensityBrake"));
    input.Axles = ClampToInt(record.FieldInteger("AllOs"));
    input.ChargePressure = RecordPressure(record, "PressureGo");
    // The apostrophe is the mark DensityShownText appends; one marked value makes the whole
    // measurement unstable.
    input.Unstable = record.FieldText("DensityGo").find('\'') != std::string::npos ||
                     record.FieldText("DensityBrake").find('\'') != std::string::npos;
    return DensityVerdict(input);
}

}  // namespace cert
