/*
 * Paints a small filled circle for each known state number, and returns a null icon for any other
 * number.
 */
#include "DeskIcons.h"

#include <QPainter>
#include <QPixmap>

namespace desk {

QIcon DeskIcon(int index) {
    QColor fill;
    switch (index) {
    case 2: fill = QColor(0x2e, 0x7d, 0x32); break;   // presented: green
    case 3: fill = QColor(0xb0, 0xb0, 0xb0); break;   // idle: gray
    case 4: fill = QColor(0x15, 0x65, 0xc0); break;   // a point: blue
    case 5: fill = QColor(0x64, 0xb5, 0xf6); break;   // the next: light blue
    default: return QIcon();
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(fill.darker(150), 1));
    painter.setBrush(fill);
    // An 11-pixel circle placed at 2.5 leaves a 2.5-pixel margin on both sides of 16.
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pixmap);
}

}  // namespace desk
