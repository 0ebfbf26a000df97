#pragma once
// Small number helpers shared by the certificate calculations.
#include <cstdint>
#include <string>

namespace journal { class TVU45Proxy; }

namespace cert {

int ClampToInt(int64_t value);
// A pressure field of the record in atmospheres; negative when empty.
double RecordPressure(const journal::TVU45Proxy& record, const std::string& field);

}  // namespace cert
