#pragma once
// The small dialogs, filled from the demo site's settings and stand.
#include <QString>
#include <functional>

class QWidget;

namespace screens {

void SmallDialogs(const std::function<void(QWidget&, const QString&)>& save);

}  // namespace screens
