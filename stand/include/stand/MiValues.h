#pragma once
// A portable block's pressure curve: the buffered samples the radio server
// hands over, each with its time.
#include <optional>
#include <vector>

#include "stand/CalcValue.h"

namespace stand {

struct TTimeValue {
    double Time = 0;
    double Value = 0;
};

class TMiValues : public TCalcValue {
public:
    TMiValues() : TCalcValue(ckBlock) {}

    // Appends (time, value), the value converted when asked.
    void AddPoint(bool convert, double time, double value);
    // Appends every point of the other curve in order; the new count.
    int AppendFrom(const TMiValues& other, bool convert);
    void Clear() { Points.clear(); }
    int Count() const { return int(Points.size()); }
    std::optional<TTimeValue> GetPoint(int index) const;

    std::vector<TTimeValue> Points;
};

}  // namespace stand
