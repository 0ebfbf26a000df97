/*
 * Evaluates piecewise polynomials and converts them to and from ini text. Each curve applies from
 * its Bound upward, and Evaluate relies on ascending Bound order to stop its scan early. The ini
 * text is laid out by column: one key holds the bounds and one key per power holds that
 * coefficient for the whole list, matched by position. Reading therefore fills the coefficients
 * first and sorts last.
 */
#include "curves/Curves.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "app/Vocabulary.h"
#include "platform/Ini.h"

namespace curves {

namespace {

// Rounding to 1/10000 makes 1.00001 and 1.00002 compare as equal (both 10000), so the stable sorts
// keep such entries in insertion order.
int64_t SortKey(double x) { return std::llround(x * 10000.0); }

// Items of a curve key: ";" separates positions (an empty position stays, so
// a curve without a coefficient keeps its place); blanks also separate.
std::vector<std::string> CurveItems(std::string_view text) {
    std::vector<std::string> items;
    for (const std::string& piece : app::Split(text, ';')) {
        const std::string trimmed = app::Trim(piece);
        if (trimmed.find_first_of(" \t") == std::string::npos) {
            items.push_back(trimmed);
            continue;
        }
        for (const std::string& word : app::Split(trimmed, ' ')) {
            const std::string w = app::Trim(word);
            if (!w.empty()) items.push_back(w);
        }
    }
    return items;
}

std::string CoefKey(std::string_view prefix, int k) {
    return std::string(prefix) + std::to_string(k) + "Coef";
}

// Sets coefficient k of every curve from the items of one key.
void ReadCoefficient(std::vector<TCurve>& curves, const std::string& text, size_t k, double def) {
    const std::vector<std::string> items = CurveItems(text);
    for (size_t i = 0; i < curves.size(); ++i) {
        if (curves[i].Coeffs.size() <= k) curves[i].Coeffs.resize(k + 1, 0.0);
        // Missing and unreadable items both take def; items beyond the last curve are ignored.
        curves[i].Coeffs[k] = i < items.size() ? app::ParseFloat(items[i], def) : def;
    }
}

std::string JoinCoefficient(const std::vector<TCurve>& curves, size_t k) {
    std::string text;
    for (size_t i = 0; i < curves.size(); ++i) {
        if (i > 0) text += ';';
        // A curve without term k leaves an empty position, so the curves after it keep their place
        // in the text.
        if (k < curves[i].Coeffs.size()) text += app::FormatFixed(curves[i].Coeffs[k], 4);
    }
    return text;
}

}  // namespace

void TPoints::Sort() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const TPoint& a, const TPoint& b) { return SortKey(a.X) > SortKey(b.X); });
}

void TCurveList::Sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const TCurve& a, const TCurve& b) {
        return SortKey(a.Bound) < SortKey(b.Bound);
    });
}

void TCurveList::Add(TCurve curve) {
    items_.push_back(std::move(curve));
    Sort();
}

double TCurveList::Evaluate(double x) const {
    if (items_.empty()) return x;
    // Starting from the front curve covers an x below every bound: with bounds 0 and 3, x = -1
    // uses the curve of 0, and x = 4 the curve of 3.
    const TCurve* chosen = &items_.front();
    for (const TCurve& curve : items_) {
        if (curve.Bound > x) break;
        chosen = &curve;
    }
    double result = 0.0;
    // power runs through 1, x, x squared and so on: coefficients {0.2, 1.05} at x = 4 give 0.2 * 1
    // + 1.05 * 4 = 4.4.
    double power = 1.0;
    for (double c : chosen->Coeffs) {
        result += c * power;
        power *= x;
    }
    return result;
}

void TCurveList::ReadCurves(const platform::TIniFile& ini, std::string_view section,
                            std::string_view prefix) {
    const std::string p(prefix);
    items_.clear();
    for (const std::string& item : CurveItems(ini.ReadString(section, p + "ranges", "2147483647"))) {
        const std::optional<double> bound = app::TryParseFloat(item);
        if (!bound) continue;
        TCurve curve;
        curve.Bound = *bound;
        items_.push_back(curve);
    }
    ReadCoefficient(items_, ini.ReadString(section, p + "SumCoef", ""), 0, 0.0);
    ReadCoefficient(items_, ini.ReadString(section, p + "MulCoef", ""), 1, 1.0);
    // The first absent key ends the terms, while a key that exists but is blank gives zeros and
    // lets the reading go on.
    for (int k = 2; ini.ValueExists(section, CoefKey(prefix, k)); ++k)
        ReadCoefficient(items_, ini.ReadString(section, CoefKey(prefix, k), ""), size_t(k), 0.0);
    // Sorting earlier would break the pairing of bounds and coefficients, which goes by position
    // in the file.
    Sort();
}

void TCurveList::WriteCurves(platform::TIniFile& ini, std::string_view section,
                             std::string_view prefix) const {
    const std::string p(prefix);
    std::string ranges;
    size_t largest = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        if (i > 0) ranges += ';';
        ranges += app::FormatFixed(items_[i].Bound, 4);
        largest = std::max(largest, items_[i].Coeffs.size());
    }
    ini.WriteString(section, p + "ranges", ranges);
    ini.WriteString(section, p + "SumCoef", JoinCoefficient(items_, 0));
    ini.WriteString(section, p + "MulCoef", JoinCoefficient(items_, 1));
    int k = 2;
    // k carries over into the next loop, so blanking starts right after the last term written
    // here.
    for (; size_t(k) < largest; ++k) ini.WriteString(section, CoefKey(prefix, k), JoinCoefficient(items_, size_t(k)));
    // Higher terms of an earlier, longer curve would be read back as part of
    // this one; blank them so they read as zero.
    for (; ini.ValueExists(section, CoefKey(prefix, k)); ++k) {
        if (!app::Trim(ini.ReadString(section, CoefKey(prefix, k), "")).empty())
            ini.WriteString(section, CoefKey(prefix, k), "");
    }
}

}  // namespace curves
