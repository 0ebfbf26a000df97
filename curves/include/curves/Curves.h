#pragma once
// Correction curves: a short list of polynomials, each valid from its lower
// bound upwards, stored in config.ini beside the converter's other keys.
#include <string>
#include <string_view>
#include <vector>

namespace platform { class TIniFile; }

namespace curves {

// A calibration point: X the converter side, Y the reference side.
struct TPoint {
    double X = 0;
    double Y = 0;
};

class TPoints {
public:
    void Add(TPoint p) { items_.push_back(p); }
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const TPoint& Get(int index) const { return items_.at(index); }
    // Largest X first; X compared in steps of 1e-4.
    void Sort();
    const std::vector<TPoint>& Items() const { return items_; }

private:
    std::vector<TPoint> items_;
};

// Bound in the curve's first-seen form: nothing fitted yet.
constexpr double NoBound = 214748.3647;

struct TCurve {
    double Bound = NoBound;       // lower end of the x range it serves
    std::vector<double> Coeffs;   // Coeffs[k] multiplies x^k
};

class TCurveList {
public:
    // With no curves x itself; otherwise the polynomial of the last curve
    // whose Bound is at most x, or of the first curve when x is below all.
    double Evaluate(double x) const;

    // Keys P+"ranges", P+"SumCoef", P+"MulCoef", P+"2Coef"... of section S.
    void ReadCurves(const platform::TIniFile& ini, std::string_view section,
                    std::string_view prefix);
    void WriteCurves(platform::TIniFile& ini, std::string_view section,
                     std::string_view prefix) const;

    // Keeps the list in Bound order.
    void Add(TCurve curve);
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    const TCurve& Get(int index) const { return items_.at(index); }
    // Bound ascending, compared in steps of 1e-4.
    void Sort();

private:
    std::vector<TCurve> items_;
};

}  // namespace curves
