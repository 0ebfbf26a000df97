/*
 * Steps through a fixed time grid and builds the test sample by sample: the plan gives each moment
 * its stage, the pipe and tail pressures move toward what the stage asks, and events due in the
 * step replace its code and label. The two pressures are carried from one step to the next, and
 * across the 40-minute cycle as well. Nothing is random, so equal arguments give equal tests.
 */
#include "SampleTest.h"

#include <cmath>

namespace screens {

namespace {

struct TStage {
    double From;
    int Code;
    double Target;  // -1: the pipe is left to itself (density checks)
};

// One full test, 40 minutes.
const TStage kPlan[] = {
    {0, 0, 0.2},  {1, 1, 2.0},   {3, 2, 6.0},   {7, 3, 5.0},  {12, 6, -1}, {15, 5, 4.3},
    {19, 6, -1},  {22, 7, -1},   {24, 4, 5.0},  {28, 9, 5.0}, {32, 11, 2.5}, {35, 12, 3.7},
    {39, 13, 5.0},
};
constexpr double kPlanLength = 40;

struct TEvent {
    double At;
    int Code;
    const char* Label;
};

const TEvent kEvents[] = {
    {14.9, 6, "Пл. 45#0"},   {21.9, 6, "Пл. 28#-1"}, {23.5, 23, ""}, {25.5, 26, ""},
    {30.0, 22, "ЧТ 12"},     {35.2, 27, ""},         {39.5, 21, ""}, {8.0, 3, "Зарядка 5,0"},
};

// The last row already begun wins, so kPlan must stay sorted by From: minute 13.5 passes the rows
// at 0, 1, 3, 7 and 12 and gets code 6.
const TStage& StageAt(double planTime)
{
    const TStage* stage = &kPlan[0];
    for (const TStage& s : kPlan) {
        if (s.From <= planTime)
            stage = &s;
    }
    return *stage;
}

}  // namespace

TSampleTest MakeSampleTest(double minutes, int perMinute)
{
    TSampleTest test;
    const double dt = 1.0 / perMinute;
    // The extra sample is the one at time zero: 39.99 minutes at 60 a minute give 2399 + 1 = 2400
    // samples.
    const int count = int(minutes * perMinute) + 1;
    test.Samples.reserve(size_t(count));
    double pipe = 0.2;
    double tail = 0.2;
    for (int i = 0; i < count; ++i) {
        const double t = i * dt;
        const double cycle = std::floor(t / kPlanLength);
        const double planTime = t - cycle * kPlanLength;
        const TStage& stage = StageAt(planTime);
        double flow = 250 + 40 * std::sin(t * 3.1);
        if (stage.Target < 0) {
            pipe -= 0.04 * dt;  // the train's own leakage
        } else {
            // Exponential approach with a time constant of 0.4 minutes; at 60 samples a minute
            // each step closes about 4 % of the remaining gap.
            const double step = (stage.Target - pipe) * (1 - std::exp(-dt / 0.4));
            pipe += step;
            if (step > 0)
                flow += step / dt * 900;
        }
        tail += (pipe - 0.25 - tail) * (1 - std::exp(-dt / 0.9));
        TSample sample;
        sample.Time = t;
        sample.Code = stage.Code;
        sample.Pipe = pipe;
        sample.Feed = 7.4 + 0.15 * std::sin(t * 0.7);
        sample.Flow = flow;
        for (const TEvent& e : kEvents) {
            // The window is one step wide and half open, so an event goes to the sample whose step
            // contains it: at 4 samples a minute the event at 14.9 lands on 14.75.
            if (planTime <= e.At && e.At < planTime + dt) {
                sample.Code = e.Code;
                sample.Label = QString::fromUtf8(e.Label);
            }
        }
        test.Samples.push_back(sample);
        // Block readings are thinned to about six a minute, every tenth sample at 60; the max
        // keeps the divisor above zero for rates below 6.
        if (i % std::max(1, perMinute / 6) == 0) {
            test.Blocks.push_back({0, t, pipe - 0.05});
            test.Blocks.push_back({1, t, tail});
        }
    }
    return test;
}

}  // namespace screens
