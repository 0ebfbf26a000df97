#pragma once
// Set-point correction of a channel's regulator. Once the pressure should
// have settled after a set-point change, the measured pressure is compared
// with the wanted one at a fixed interval and the set-point actually sent is
// shifted by a bounded correction. All parameters come from section "Pid".
#include <cstdint>

namespace platform { class TIniFile; }

namespace curves {

struct TPidStep {
    bool Done = false;
    double Output = -10.0;  // NoValue when no correction was made
};

class TPidCorrection {
public:
    // Reads section "Pid"; missing or unreadable values keep the current ones.
    // A negative MaxCorection cannot bound anything and keeps its default.
    bool ReadPid(const platform::TIniFile* ini);
    void Restart();
    // x: measured pressure; setTime: tick of the regulator's last set-point.
    TPidStep Step(double x, uint64_t setTime);
    void SetBase(double value) { Base = value; }

    double Ki = 0.2;
    double Kd = 0.0;
    double IntervalCorection = 1.5;  // s between corrections
    bool Enable = true;              // configured on
    bool RunEnable = true;           // switched on at run time
    double Integral = 0.0;
    double TimeNoCorection = 3.0;    // s after a set-point change without correction
    double Kp = 0.1;
    double MaxCorection = 0.3;
    uint64_t LastCorrection = 0;
    double Base = 0.0;               // the wanted pressure
    double PrevError = 0.0;
    double divFar = 0.3;
    double Nearly = 0.05;
    double Far = 0.3;
    double LastOutput = 0.0;
    // Read for compatibility with existing files; they change nothing.
    int DivNearly = 5;
    bool UseLog = false;
};

constexpr const char* PidSection = "Pid";

}  // namespace curves
