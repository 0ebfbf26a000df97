#pragma once
// The main window follows its size: fonts and the status panels grow with
// the window from the size it was designed at.
namespace desk {

constexpr int DesignClientWidth = 800;
constexpr int DesignClientHeight = 600;
// The window's sizes at that size: the mode buttons' height and font, and
// the font of the tabs and the status bar.
constexpr int DesignButtonHeight = 27;
constexpr int DesignButtonFontSize = 8;
constexpr int DesignTextFontSize = 8;

struct TScale {
    double Kx = 1;
    double Ky = 1;
};

// Client size against the design size; (1, 1) for an empty size (a window
// not laid out yet, or minimised).
TScale ClientScale(int clientWidth, int clientHeight, int designWidth = DesignClientWidth,
                   int designHeight = DesignClientHeight);
// A change smaller than 1e-6 in both factors is no change.
bool ScaleChanged(const TScale& last, const TScale& now);
// What fonts follow: the height factor, but never more than the width
// factor, so a caption in a tall, narrow window still fits its button.
double FontFactor(const TScale& scale);
// The design point size times the factor, rounded to the nearest integer
// with halves to even; never below 1.
int ScaledFontSize(double designPointSize, double factor);
// A status panel's width: the design width times kx, the fraction dropped.
int ScaledPanelWidth(int designWidth, double kx);
// A length laid out by code (the slide panel's width): rounded, halves to even.
int ScaledLength(int designLength, double factor);

}  // namespace desk
