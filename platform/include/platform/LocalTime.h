#pragma once
// The wall-clock date and time of the workstation, for the time stamps that
// people read (journal comments, login records).
namespace platform {

struct TLocalTime {
    int Year = 0;
    int Month = 0;   // 1..12
    int Day = 0;     // 1..31
    int Hour = 0;
    int Minute = 0;
    int Second = 0;
    int Millisecond = 0;
};

TLocalTime LocalNow();

}  // namespace platform
