/*
 * Stores a regulator's output and requests a send only when it changes to a nonzero value.
 */
#include "stand/Itv.h"

#include <cmath>

#include "platform/Clock.h"

namespace stand {

TItv::TItv() : TCalcValue(ckRegulator), SetTime(platform::GetTick64()) {}

void TItv::SetOutput(double x) {
    SendOutput = 0;
    if (std::fabs(x - Output) <= 1e-20) return;
    Output = x;
    if (std::fabs(x) > 1e-20) SendOutput = 1;
}

}  // namespace stand
