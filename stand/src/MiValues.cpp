#include "stand/MiValues.h"

namespace stand {

void TMiValues::AddPoint(bool convert, double time, double value) {
    Points.push_back({time, convert ? Convert(value) : value});
}

int TMiValues::AppendFrom(const TMiValues& other, bool convert) {
    // By index and by copy, so a curve may be appended to itself.
    const size_t n = other.Points.size();
    for (size_t i = 0; i < n; ++i) {
        const TTimeValue p = other.Points[i];
        AddPoint(convert, p.Time, p.Value);
    }
    return Count();
}

std::optional<TTimeValue> TMiValues::GetPoint(int index) const {
    if (index < 0 || index >= Count()) return std::nullopt;
    return Points[size_t(index)];
}

}  // namespace stand
