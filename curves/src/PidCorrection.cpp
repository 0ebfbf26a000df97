/*
 * Computes limited PID corrections that move a reading towards Base, paced by the tick clock.
 * ReadPid loads the tuning, Restart clears the history, and Step carries error, integral and time
 * of the last correction from call to call.
 */
#include "curves/PidCorrection.h"

#include <cmath>

#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

namespace curves {

namespace {

// Seconds from `from` to `to` on the tick; negative when `from` lies ahead.
double SecondsBetween(uint64_t from, uint64_t to) {
    // The unsigned difference wraps and the signed cast restores its sign: from 5000 to 2000 gives
    // -3.0.
    return double(int64_t(to - from)) / 1000.0;
}

}  // namespace

bool TPidCorrection::ReadPid(const platform::TIniFile* ini) {
    if (!ini) return false;
    const auto readFloat = [ini](const char* key, double current) {
        return app::ReadFloat(*ini, PidSection, key, current);
    };
    Ki = readFloat("Ki", Ki);
    Kd = readFloat("Kd", Kd);
    IntervalCorection = readFloat("IntervalCorection", IntervalCorection);
    Enable = ini->ReadBool(PidSection, "Enable", Enable);
    TimeNoCorection = readFloat("TimeNoCorection", TimeNoCorection);
    Kp = readFloat("Kp", Kp);
    const double maxCorection = readFloat("MaxCorection", MaxCorection);
    // A negative limit would make the two clamps in Step cross, so the previous value stays.
    if (maxCorection >= 0.0) MaxCorection = maxCorection;
    divFar = readFloat("divFar", divFar);
    Nearly = readFloat("Nearly", Nearly);
    Far = readFloat("Far", Far);
    DivNearly = ini->ReadInteger(PidSection, "DivNearly", DivNearly);
    UseLog = ini->ReadBool(PidSection, "UseLog", UseLog);
    return true;
}

void TPidCorrection::Restart() {
    PrevError = 0.0;
    Integral = 0.0;
    LastCorrection = 0;
    LastOutput = 0.0;
}

TPidStep TPidCorrection::Step(double x, uint64_t setTime) {
    const uint64_t now = platform::GetTick64();
    if (!RunEnable || !Enable) return {};
    // A lost reading says nothing about the pressure.
    if (app::IsNoValue(x)) return {};
    if (!(SecondsBetween(setTime, now) > TimeNoCorection)) return {};
    // An elapsed time equal to the interval still waits. The stamp below is set after all checks,
    // so refused calls do not delay the next correction.
    if (!(SecondsBetween(LastCorrection, now) > IntervalCorection)) return {};
    LastCorrection = now;

    const double e = Base - x;
    const double a = std::fabs(e);
    double damping = 1.0;
    // Damping scales the proportional term alone: a = 2 with Far and divFar at 0.3 gives
    // exp(-5.67), about 0.0035.
    if (a > Far && divFar > 0.0) damping = std::exp(-(a - Far) / divFar);
    // Errors count towards the integral only near the target, so a long approach does not build it
    // up.
    if (a < Nearly) Integral += e;
    double output = Kp * e * damping + Ki * Integral + (e - PrevError) * Kd;
    PrevError = e;
    if (output > MaxCorection) output = MaxCorection;
    if (output < -MaxCorection) output = -MaxCorection;
    LastOutput = output;
    return {true, output};
}

}  // namespace curves
