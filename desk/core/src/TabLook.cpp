/*
 * Picks tab colours from the active and marked flags and works out where a tab's caption and icon
 * go.
 */
#include "deskcore/TabLook.h"

namespace desk {

TTabLook JournalTabLook(bool active) {
    if (active)
        return {TabWhite, TabBlack, true};
    return {TabLightGray, TabBlack, false};
}

TTabLook PageTabLook(bool active, bool marked) {
    if (active && marked)
        return {TabBlue, TabWhite, true};
    if (active)
        return {TabWhite, TabBlack, false};
    if (marked)
        return {TabInactiveCaption, TabBlack, true};
    return {TabLightGray, TabBlack, false};
}

TTabPlace PlaceTabContent(int tabWidth, int tabHeight, int iconWidth, int iconHeight) {
    TTabPlace place;
    place.TextCentreX = tabWidth / 2;
    // Without a usable icon the caption stays centred and the icon position keeps its defaults.
    if (iconWidth <= 0 || iconHeight <= 0)
        return place;
    place.TextCentreX += TabIconInset;
    place.IconLeft = TabIconInset;
    // A tab 30 high with an icon 16 high gives a top of 7.
    place.IconTop = (tabHeight - iconHeight) / 2;
    return place;
}

}  // namespace desk
