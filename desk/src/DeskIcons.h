#pragma once
// The tab icons of the main window's image list: 2 a train is presented,
// 3 idle, 4 and 5 alternate with every new curve point.
#include <QIcon>

namespace desk {
QIcon DeskIcon(int index);
}
