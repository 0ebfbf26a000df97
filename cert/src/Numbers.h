#pragma once
// Small number helpers shared by the certificate calculations.
#include <cstdint>
#include <string>
#include <string_view>

namespace journal { class TVU45Proxy; }

namespace cert {

int ClampToInt(int64_t value);
// A pressure typed in the given unit, in atmospheres; negative when empty or
// not a number.
double PressureFromText(std::string_view text, int unit);
// A pressure field of the record in atmospheres; negative when empty.
double RecordPressure(const journal::TVU45Proxy& record, const std::string& field);

}  // namespace cert
