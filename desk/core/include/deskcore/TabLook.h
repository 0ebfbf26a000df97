#pragma once
// How the main window's tabs are painted: the direction tabs and each
// direction's channel (or track) tabs show at a glance where a train is.
#include <cstdint>

namespace desk {

// Colours as 0xRRGGBB.
constexpr uint32_t TabWhite = 0xFFFFFF;
constexpr uint32_t TabBlack = 0x000000;
constexpr uint32_t TabLightGray = 0xD8D8D8;
constexpr uint32_t TabBlue = 0x1F4FB8;
// The inactive-caption gradient colour of the classic desktop.
constexpr uint32_t TabInactiveCaption = 0xD7E4F2;

struct TTabLook {
    uint32_t Background = TabLightGray;
    uint32_t Text = TabBlack;
    bool Bold = false;
};

// The journal's tab: white and bold while shown, light gray otherwise.
TTabLook JournalTabLook(bool active);
// A direction's tab; `marked` when the direction has a selected channel.
// A channel's tab; `marked` when its channel is busy with a train.
// Both follow one rule: active and marked is bold white on blue, active
// alone black on white, marked alone bold on the inactive-caption colour,
// neither normal on light gray.
TTabLook PageTabLook(bool active, bool marked);

// Where a tab's caption and icon go: the caption is centred, 7 pixels
// further right when the tab has an icon; the icon sits 7 pixels from the
// tab's left edge, centred vertically.
constexpr int TabIconInset = 7;
struct TTabPlace {
    int TextCentreX = 0;  // from the tab's left edge
    int IconLeft = -1;    // -1: no icon
    int IconTop = 0;
};
TTabPlace PlaceTabContent(int tabWidth, int tabHeight, int iconWidth, int iconHeight);

}  // namespace desk
