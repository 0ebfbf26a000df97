/*
 * Keeps the battery pictures in one shared table, which LoadBatteries fills and BatteryImage
 * reads; until then its slots hold null images.
 */
#include "desk/Batteries.h"

#include <array>

#include "ui/ViewHelpers.h"

namespace desk {

namespace {
std::array<QImage, BatteryCount>& Table() {
    static std::array<QImage, BatteryCount> table;
    return table;
}
}  // namespace

int LoadBatteries() {
    int found = 0;
    for (int i = 0; i < BatteryCount; ++i) {
        Table()[size_t(i)] = QImage(ui::ImagePath(QString("battery%1.bmp").arg(i)));
        found += Table()[size_t(i)].isNull() ? 0 : 1;
    }
    return found;
}

const QImage& BatteryImage(int index) {
    // Static because a reference to it is returned and must outlive the call.
    static const QImage empty;
    return index >= 0 && index < BatteryCount ? Table()[size_t(index)] : empty;
}

}  // namespace desk
