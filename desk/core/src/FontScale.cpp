/*
 * Turns the client size into factors against the design size, and those into font, panel and
 * length sizes.
 */
#include "deskcore/FontScale.h"

#include <algorithm>
#include <cmath>

namespace desk {

namespace {
// nearbyint follows the current rounding mode, which is to-nearest-even.
int RoundEven(double x) { return int(std::nearbyint(x)); }
}  // namespace

TScale ClientScale(int clientWidth, int clientHeight, int designWidth, int designHeight) {
    if (clientWidth <= 0 || clientHeight <= 0 || designWidth <= 0 || designHeight <= 0)
        return {};
    return {double(clientWidth) / designWidth, double(clientHeight) / designHeight};
}

bool ScaleChanged(const TScale& last, const TScale& now) {
    return std::fabs(last.Kx - now.Kx) >= 1e-6 || std::fabs(last.Ky - now.Ky) >= 1e-6;
}

double FontFactor(const TScale& scale) { return std::min(scale.Ky, scale.Kx); }

int ScaledFontSize(double designPointSize, double factor) {
    // The floor matters for tiny windows: 8 points at 0.05 give 0.4, which rounds to 0 and is
    // raised to 1.
    return std::max(1, RoundEven(designPointSize * factor));
}

// Truncates where ScaledLength rounds: 101 at 1.75 is 176.75, so 176 here and 177 there.
int ScaledPanelWidth(int designWidth, double kx) { return int(designWidth * kx); }

int ScaledLength(int designLength, double factor) { return RoundEven(designLength * factor); }

}  // namespace desk
