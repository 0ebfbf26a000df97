/*
 * Smooths a series with a weighted sum of its latest inputs. Parse sets the weights and empties
 * the history, Push keeps as many inputs as there are weights, and Output returns the last input
 * until the history is full.
 */
#include "stand/FirFilter.h"

#include <cmath>

#include "app/Vocabulary.h"

namespace stand {

bool TFIRFlter::Parse(std::string_view text, char delimiter) {
    Coeffs.clear();
    double sum = 0.0;
    std::vector<double> parsed;
    for (const std::string& item : app::Split(text, delimiter)) {
        const std::optional<double> value = app::TryParseFloat(item);
        if (!value) return false;
        parsed.push_back(*value);
        sum += *value;
    }
    // Weights must add up to 1, or a steady input would come out scaled. The negated test also
    // rejects a NaN sum.
    if (!(std::fabs(sum - 1.0) < 1e-4)) return false;
    Coeffs = std::move(parsed);
    History.clear();
    return true;
}

void TFIRFlter::Push(double x) {
    if (!Active()) return;
    LastInput = x;
    while (!History.empty() && History.size() >= Coeffs.size()) History.erase(History.begin());
    History.push_back(x);
}

double TFIRFlter::Output() const {
    if (History.size() != Coeffs.size()) return LastInput;
    double sum = 0.0;
    // The first weight belongs to the oldest input.
    for (size_t i = 0; i < Coeffs.size(); ++i) sum += Coeffs[i] * History[i];
    return sum;
}

}  // namespace stand
