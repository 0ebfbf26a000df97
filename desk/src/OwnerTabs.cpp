/*
 * Paints a tab bar by hand from a colour rule that the owner can supply. TOwnerTabs puts its own
 * bar in place of the standard one; SetLook stores a callback there, and painting asks it for the
 * background, text colour and boldness of each visible tab. The size hint reserves bold width
 * beforehand, so a caption that turns bold needs no new layout.
 */
#include "OwnerTabs.h"

#include <QPainter>

namespace desk {

namespace {
const QColor kTabBorder(0x8a, 0x8a, 0x8a);
constexpr int kInactiveDrop = 2;  // tabs behind the shown one stand lower
}  // namespace

TOwnerTabs::TOwnerTabs(QWidget* parent) : QTabWidget(parent), bar_(new TOwnerTabBar(this)) {
    // QTabWidget wants its bar replaced before the first page is added, hence in the constructor.
    setTabBar(bar_);
}

QSize TOwnerTabBar::tabSizeHint(int index) const {
    QSize size = QTabBar::tabSizeHint(index);
    QFont bold = font();
    bold.setBold(true);
    const QString text = tabText(index);
    // A caption 58 pixels wide in bold and 50 in the regular font adds 8; a negative difference
    // counts as 0.
    const int extra = QFontMetrics(bold).horizontalAdvance(text) - fontMetrics().horizontalAdvance(text);
    size.rwidth() += std::max(0, extra) + (tabIcon(index).isNull() ? 0 : TabIconInset);
    return size;
}

void TOwnerTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int current = currentIndex();
    // The shown tab last, so that its open bottom edge lies over the others.
    auto paintTab = [&](int i) {
        if (!isTabVisible(i))
            return;
        const bool active = i == current;
        const TTabLook look = Look ? Look(i) : PageTabLook(active, false);
        QRect box = tabRect(i);
        if (!active)
            box.setTop(box.top() + kInactiveDrop);
        painter.fillRect(box, QColor::fromRgb(look.Background));
        painter.setPen(kTabBorder);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.drawLine(box.topRight(), box.bottomRight());
        if (!active)
            painter.drawLine(box.bottomLeft(), box.bottomRight());

        const QIcon icon = tabIcon(i);
        const QSize iconSize = icon.isNull() ? QSize() : this->iconSize();
        const TTabPlace place = PlaceTabContent(box.width(), box.height(), iconSize.width(), iconSize.height());
        if (place.IconLeft >= 0)
            icon.paint(&painter, QRect(box.left() + place.IconLeft, box.top() + place.IconTop, iconSize.width(),
                                       iconSize.height()));
        QFont font = this->font();
        font.setBold(look.Bold);
        painter.setFont(font);
        painter.setPen(QColor::fromRgb(look.Text));
        // As wide as the tab, but shifted so that its middle falls on TextCentreX: with a width of
        // 100 and a centre of 60 it runs from 10 to 110.
        const QRect text(box.left() + place.TextCentreX - box.width() / 2, box.top(), box.width(), box.height());
        painter.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
    };
    for (int i = 0; i < count(); ++i)
        if (i != current)
            paintTab(i);
    if (current >= 0)
        paintTab(current);
}

}  // namespace desk
