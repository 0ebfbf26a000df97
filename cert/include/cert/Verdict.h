#pragma once
// Colours that carry a verdict, as plain RGB values for whichever window
// paints them.
#include "app/Vocabulary.h"

namespace cert {

// Text of a value: black when it passes, red when it does not.
constexpr app::TColor PassedTextColor = app::Rgb(0, 0, 0);
constexpr app::TColor FailedTextColor = app::Rgb(255, 0, 0);

// Background of a verdict box on the journal page: the window's own button
// face when passed, light red when failed.
enum class TVerdictColor { ButtonFace, LightRed };
constexpr app::TColor LightRedColor = app::Rgb(0xFF, 0x90, 0x90);

// Tail-block points whose pressure passes the tail check are drawn olive.
constexpr app::TColor TailPassedColor = app::Rgb(0x80, 0x80, 0x00);

inline app::TColor TextColor(bool passed) { return passed ? PassedTextColor : FailedTextColor; }
inline TVerdictColor VerdictColor(bool passed) {
    return passed ? TVerdictColor::ButtonFace : TVerdictColor::LightRed;
}

}  // namespace cert
