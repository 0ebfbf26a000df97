#pragma once
// Building blocks of the small dialogs: captions bound to their controls, so
// a screen reader names each control by the text the operator sees.
#include <QRect>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace ui {

// A label at `bounds` whose buddy is `control` (which takes its accessible
// name from it).
QLabel* AddLabel(QWidget* parent, const QString& text, QWidget* control, const QRect& bounds = {});
QPushButton* AddButton(QWidget* parent, const char* name, const QString& text, const QRect& bounds = {});

}  // namespace ui
