#pragma once
// A made-up but plausible train test for the screens and the benchmarks:
// the modes of a full brake test in order, with pressures that settle
// toward each mode's target, flow while charging, feed-line pressure, the
// head and tail blocks, density labels and diagnostic marks.
#include <QString>
#include <vector>

namespace screens {

struct TSample {
    double Time = 0;  // minutes
    int Code = 0;     // mode, or a finding 21..27
    double Pipe = 0;  // atmospheres
    double Feed = 0;
    double Flow = 0;
    QString Label;
};

struct TBlockSample {
    int Block = 0;  // 0 head, 1 tail
    double Time = 0;
    double Pressure = 0;
};

struct TSampleTest {
    std::vector<TSample> Samples;
    std::vector<TBlockSample> Blocks;
};

// `minutes` of test, `perMinute` samples a minute; the 40-minute plan
// repeats for longer tests.
TSampleTest MakeSampleTest(double minutes, int perMinute);

}  // namespace screens
