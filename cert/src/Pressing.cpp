#include "cert/Pressing.h"

#include "app/Vocabulary.h"

namespace cert {

namespace {

constexpr double DefaultKPressCoefficient = 0.4;

}  // namespace

double KPressCoefficient(std::string_view entry) {
    const size_t slash = entry.find('/');
    if (slash == std::string_view::npos)
        return DefaultKPressCoefficient;
    return app::ParseFloat(app::Trim(entry.substr(slash + 1)), DefaultKPressCoefficient);
}

std::optional<std::string> WantManualOs(std::string_view bulk, const std::optional<std::string>& kpressEntry) {
    if (!kpressEntry)
        return std::nullopt;
    const long long weight = IntegerValue(bulk);
    // A weight of 0 clears the value too: a number left from an earlier
    // weight would go into the certificate.
    if (weight <= 0)
        return std::string();
    return std::to_string(DropFraction(double(weight) * KPressCoefficient(*kpressEntry) / 100.0));
}

std::string ForMultip(std::string_view bulk, const std::optional<std::string>& multip) {
    const long long weight = IntegerValue(bulk);
    if (!multip || weight <= 0)
        return {};
    return std::to_string(DropFraction(app::ParseFloat(*multip, 0) * double(weight)));
}

bool BulkOk(std::string_view bulk) { return app::Trim(bulk).empty() || IntegerValue(bulk) > 0; }

bool ManualOsOk(std::string_view manualOs, std::string_view wantManualOs) {
    return IntegerValue(manualOs) >= IntegerValue(wantManualOs);
}

}  // namespace cert
