#pragma once
// The colour legend beside the journal's chart opens in two steps (the mode
// colours, then the marks too) and closes the same way.
#include <array>

namespace desk {

struct TLegendView {
    bool Modes = false;        // the mode colours
    bool Marks = false;        // the diagnostic marks
    bool OpenButton = true;    // opens one step more
    bool CloseButton = false;  // closes one step
};

// States 0 (closed), 1 (mode colours), 2 (everything).
int LegendOpened(int state);
int LegendClosed(int state);
TLegendView LegendView(int state);

struct TLegendEntry {
    unsigned Rgb;  // 0xRRGGBB
    const char* Text;
};
extern const std::array<TLegendEntry, 6> ModeLegend;
// The marks' texts, with the picture the chart draws for each.
struct TMarkEntry {
    const char* Picture;
    const char* Text;
};
extern const std::array<TMarkEntry, 5> MarkLegend;

}  // namespace desk
