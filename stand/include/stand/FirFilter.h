#pragma once
// A finite impulse response filter over the median of a reading device.
// Coefficients must sum to 1; any other set leaves the filter inactive.
#include <string_view>
#include <vector>

namespace stand {

// The coefficients every device starts with: a plain ten-sample average.
constexpr std::string_view DefaultFirCoeffs = "0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1;0.1";

class TFIRFlter {
public:
    // False (and no coefficients) when an item is not a number or the sum
    // differs from 1 by 1e-4 or more.
    bool Parse(std::string_view text, char delimiter);
    // Ignored while the filter is inactive.
    void Push(double x);
    // The weighted sum once the history is full, else the latest input.
    double Output() const;
    bool Active() const { return Use && !Coeffs.empty(); }
    void SetUse(bool on) { Use = on; }

    std::vector<double> Coeffs;
    std::vector<double> History;  // oldest first
    bool Use = false;
    double LastInput = -10.0;     // no reading until the first input
};

}  // namespace stand
