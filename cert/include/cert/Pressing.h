#pragma once
// The train-data calculations of the certificate: hand-brake axles required
// for the weight and slope, the required brake-shoe pressing, and the checks
// that colour the weight and the hand-brake axles. Numbers on the
// certificate carry no fraction: every product has it dropped.
#include <optional>
#include <string>
#include <string_view>

namespace cert {

// Truncation toward zero, except that a product a hair off a whole number
// counts as that number.
long long DropFraction(double x);
// A text read as an integer after trimming; 0 when it is not one.
long long IntegerValue(std::string_view text);

// The hand-brake coefficient of a slope entry "0,010 / 0,8": the number after
// the first "/", 0.4 when there is none or it is not a number.
double KPressCoefficient(std::string_view entry);

// `WantManualOs` for the weight text and the chosen slope entry (none when
// nothing is chosen). The result is none when the shown value stays as it
// is (no entry chosen), empty when it is cleared, else the number.
std::optional<std::string> WantManualOs(std::string_view bulk, const std::optional<std::string>& kpressEntry);

// `ForMultip`: the chosen unit pressing (none when nothing is chosen) times
// the weight; empty when either is missing or the weight is not positive.
std::string ForMultip(std::string_view bulk, const std::optional<std::string>& multip);

// The weight passes unless it was typed and is not a positive number.
bool BulkOk(std::string_view bulk);
// The hand-brake axles present pass unless below the required ones.
bool ManualOsOk(std::string_view manualOs, std::string_view wantManualOs);

}  // namespace cert
