#pragma once
// Calibration factories: the points a curve was fitted from and the kind of
// fit, kept in config.ini (section "Debug") so a calibration can be inspected
// and repeated. Only the least-squares fit ever builds curves.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "curves/Curves.h"

namespace platform { class TIniFile; }

namespace curves {

class TCurvesFactory {
public:
    virtual ~TCurvesFactory() = default;

    // Kind parameters, then the points: name+"ManA"/"AdcA", name+"ManB"/"AdcB",
    // then name+"Y2"/"X2", ... until a numbered pair does not read.
    virtual void ReadFactory(const platform::TIniFile& ini, std::string_view name,
                             std::string_view section);
    virtual void WriteFactory(platform::TIniFile& ini, std::string_view name,
                              std::string_view section) const;
    // None when this kind builds nothing or the points do not allow a fit.
    virtual std::optional<TCurveList> BuildCurves() const { return std::nullopt; }
    // The value of the key "CalType".
    virtual std::string KindName() const = 0;

    // The factory named by "CalType"+name (default "INTERPOLATION"), read;
    // none when the name matches no kind.
    static std::unique_ptr<TCurvesFactory> CreateFactory(const platform::TIniFile& ini,
                                                         std::string_view name,
                                                         std::string_view section);

    TPoints Points;
};

// Least-squares polynomial with Level coefficients.
class TCurvesAprox final : public TCurvesFactory {
public:
    void ReadFactory(const platform::TIniFile& ini, std::string_view name,
                     std::string_view section) override;
    void WriteFactory(platform::TIniFile& ini, std::string_view name,
                      std::string_view section) const override;
    std::optional<TCurveList> BuildCurves() const override;
    std::string KindName() const override { return "APROX"; }

    int Level = 2;
};

class TCureveInterpol final : public TCurvesFactory {
public:
    std::string KindName() const override { return "INTERPOLATION"; }
};

class TCurveRecomended final : public TCurvesFactory {
public:
    std::string KindName() const override { return "RecomentedForUse"; }
};

// Solves the least-squares polynomial of `coefficients` terms through the
// points; none when there are too few points or the system is singular.
std::optional<std::vector<double>> FitPolynomial(const TPoints& points, int coefficients);

}  // namespace curves
