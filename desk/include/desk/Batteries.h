#pragma once
// The six battery pictures of the portable blocks ("Images/battery0.bmp" ...
// "battery5.bmp"), loaded once at start; a missing file leaves its slot empty.
#include <QImage>

namespace desk {

constexpr int BatteryCount = 6;
// Returns how many pictures were found.
int LoadBatteries();
// Empty for a missing picture or an index out of range.
const QImage& BatteryImage(int index);

}  // namespace desk
