/*
 * Creates captions and buttons owned by their parent, either at a fixed place or, with a null
 * rectangle, left for a layout to place.
 */
#include "DialogParts.h"

#include <QLabel>
#include <QPushButton>

namespace ui {

QLabel* AddLabel(QWidget* parent, const QString& text, QWidget* control, const QRect& bounds)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    if (!bounds.isNull())
        label->setGeometry(bounds);
    return label;
}

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    // Otherwise Enter in an edit field of a dialog could press this button.
    button->setAutoDefault(false);
    if (!bounds.isNull())
        button->setGeometry(bounds);
    return button;
}

}  // namespace ui
