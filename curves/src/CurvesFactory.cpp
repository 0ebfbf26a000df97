/*
 * Stores calibration points in an ini section and turns them into curves. CreateFactory picks the
 * class from the CalType key and then lets the new object load itself. TCurvesAprox adds its Level
 * to the points handled by the base class and builds one curve through FitPolynomial. A fit that
 * cannot be solved comes back as nullopt, and BuildCurves passes that on to its caller.
 */
#include "curves/CurvesFactory.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/Vocabulary.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"

namespace curves {

namespace {

// Keys of point i: (reference key, converter key).
std::pair<std::string, std::string> PointKeys(std::string_view name, int i) {
    // For name "K" the first two points use KManA/KAdcA and KManB/KAdcB; point 2 continues with
    // KY2/KX2, so the index never restarts.
    const std::string n(name);
    if (i == 0) return {n + "ManA", n + "AdcA"};
    if (i == 1) return {n + "ManB", n + "AdcB"};
    return {n + "Y" + std::to_string(i), n + "X" + std::to_string(i)};
}

std::optional<TPoint> ReadPoint(const platform::TIniFile& ini, std::string_view section,
                                std::string_view name, int i) {
    const auto [yKey, xKey] = PointKeys(name, i);
    const std::optional<double> y = app::TryParseFloat(ini.ReadString(section, yKey, ""));
    const std::optional<double> x = app::TryParseFloat(ini.ReadString(section, xKey, ""));
    // Half a pair is no point: both numbers have to parse.
    if (!x || !y) return std::nullopt;
    return TPoint{*x, *y};
}

// Leaves the keys of point i unreadable, so a shorter calibration does not
// pick up the tail of an earlier, longer one.
void ErasePoint(platform::TIniFile& ini, std::string_view section, std::string_view name, int i) {
    const auto [yKey, xKey] = PointKeys(name, i);
    if (ini.ValueExists(section, yKey)) ini.WriteString(section, yKey, "");
    if (ini.ValueExists(section, xKey)) ini.WriteString(section, xKey, "");
}

std::string CalTypeKey(std::string_view name) { return "CalType" + std::string(name); }
std::string LevelKey(std::string_view name) { return "LevelAprox" + std::string(name); }

}  // namespace

void TCurvesFactory::ReadFactory(const platform::TIniFile& ini, std::string_view name,
                                 std::string_view section) {
    Points.Clear();
    // The two named pairs stand alone, so an unreadable A still lets B in. The numbered pairs
    // below end at the first unreadable one.
    for (int i = 0; i < 2; ++i) {
        if (const auto p = ReadPoint(ini, section, name, i)) Points.Add(*p);
    }
    for (int i = 2;; ++i) {
        const auto p = ReadPoint(ini, section, name, i);
        if (!p) break;
        Points.Add(*p);
    }
    Points.Sort();
}

void TCurvesFactory::WriteFactory(platform::TIniFile& ini, std::string_view name,
                                  std::string_view section) const {
    ini.WriteString(section, CalTypeKey(name), KindName());
    // The method is const, so a copy is sorted; the point with the largest X lands in pair A.
    TPoints sorted = Points;
    sorted.Sort();
    const int count = sorted.Count();
    for (int i = 0; i < count; ++i) {
        const auto [yKey, xKey] = PointKeys(name, i);
        ini.WriteString(section, yKey, app::FormatFloat(sorted.Get(i).Y));
        ini.WriteString(section, xKey, app::FormatFloat(sorted.Get(i).X));
    }
    for (int i = count; i < 2; ++i) ErasePoint(ini, section, name, i);
    // Blanking one numbered pair is enough, since ReadFactory stops there. With three points pair
    // 3 is blanked and an old pair 4 is no longer reached; with one point the loop above clears
    // pair B and this line clears pair 2.
    ErasePoint(ini, section, name, std::max(count, 2));
}

void TCurvesAprox::ReadFactory(const platform::TIniFile& ini, std::string_view name,
                               std::string_view section) {
    // The current Level serves as the default, so a missing key leaves it as it is.
    Level = ini.ReadInteger(section, LevelKey(name), Level);
    TCurvesFactory::ReadFactory(ini, name, section);
}

void TCurvesAprox::WriteFactory(platform::TIniFile& ini, std::string_view name,
                                std::string_view section) const {
    TCurvesFactory::WriteFactory(ini, name, section);
    ini.WriteInteger(section, LevelKey(name), Level);
}

std::optional<TCurveList> TCurvesAprox::BuildCurves() const {
    const auto coeffs = FitPolynomial(Points, Level);
    if (!coeffs) return std::nullopt;
    TCurve curve;
    // With a single curve in the list, Evaluate uses it for any x, whatever its bound.
    curve.Bound = NoBound;
    curve.Coeffs = *coeffs;
    TCurveList list;
    list.Add(std::move(curve));
    return list;
}

std::unique_ptr<TCurvesFactory> TCurvesFactory::CreateFactory(const platform::TIniFile& ini,
                                                              std::string_view name,
                                                              std::string_view section) {
    const std::string kind = platform::ToUpperRu(ini.ReadString(section, CalTypeKey(name), "INTERPOLATION"));
    std::unique_ptr<TCurvesFactory> factory;
    // The names come from temporary objects, so this comparison uses the same KindName that
    // WriteFactory stores. Both sides are upper-cased, which makes the match independent of case.
    if (kind == platform::ToUpperRu(TCurvesAprox().KindName()))
        factory = std::make_unique<TCurvesAprox>();
    else if (kind == platform::ToUpperRu(TCureveInterpol().KindName()))
        factory = std::make_unique<TCureveInterpol>();
    else if (kind == platform::ToUpperRu(TCurveRecomended().KindName()))
        factory = std::make_unique<TCurveRecomended>();
    else
        return nullptr;
    factory->ReadFactory(ini, name, section);
    return factory;
}

std::optional<std::vector<double>> FitPolynomial(const TPoints& points, int coefficients) {
    // A curve with no terms would turn every reading into 0.
    if (coefficients < 1 || points.Count() < coefficients) return std::nullopt;
    const int n = coefficients;
    // Normal equations as an augmented matrix [A | b].
    std::vector<std::vector<double>> m(n, std::vector<double>(n + 1, 0.0));
    // Row k collects the sums of X^(k+i) and, in the last column, of Y * X^k. Points (1, 1.1) and
    // (5, 5.3) with n = 2 give rows [2 6 | 6.4] and [6 26 | 27.6], solved by 0.05 and 1.05.
    for (const TPoint& p : points.Items()) {
        for (int k = 0; k < n; ++k) {
            for (int i = 0; i < n; ++i) m[k][i] += std::pow(p.X, k + i);
            m[k][n] += p.Y * std::pow(p.X, k);
        }
    }
    constexpr double zero = 1e-20;
    for (int col = 0; col < n; ++col) {
        // Taking the largest remaining entry of the column as pivot avoids dividing by a small
        // number and keeps rounding errors down.
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(m[r][col]) > std::fabs(m[pivot][col])) pivot = r;
        }
        // No usable pivot means the points do not determine the curve. Two points at X = 2 give [2
        // 4] and [4 8], and the second column is zero after the first elimination.
        if (std::fabs(m[pivot][col]) <= zero) return std::nullopt;
        std::swap(m[pivot], m[col]);
        // The divisor is copied because the loop below overwrites m[col][col] itself.
        const double div = m[col][col];
        for (double& v : m[col]) v /= div;
        // Rows above the pivot are cleared as well, so no back substitution is needed and the last
        // column ends up as the solution, with result[i] belonging to x^i.
        for (int r = 0; r < n; ++r) {
            if (r == col || std::fabs(m[r][col]) <= zero) continue;
            const double f = m[r][col];
            for (int c = col; c <= n; ++c) m[r][c] -= f * m[col][c];
        }
    }
    std::vector<double> result(n);
    for (int i = 0; i < n; ++i) result[i] = m[i][n];
    return result;
}

}  // namespace curves
