/*
 * Scales the child widgets of a form in proportion to its size. Remember records the form's size
 * and the geometry and font of its children once; RescaleTo computes each new size from those
 * records and not from the current state, so rounding errors do not add up over many resizes.
 * Per-widget exceptions are kept as dynamic properties on the widgets.
 */
#include "ui/LayoutScaler.h"

#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <QFont>

namespace ui {

namespace {
const char* const kTag = "Tag";
const char* const kAlign = "Align";
}  // namespace

void SetTag(QWidget* widget, int tag) { widget->setProperty(kTag, tag); }

// A widget that was never tagged has no such property and reads as 0; Align works the same way.
int Tag(const QWidget* widget) { return widget->property(kTag).toInt(); }

void SetAlign(QWidget* widget, TAlign align) { widget->setProperty(kAlign, int(align)); }

TAlign Align(const QWidget* widget) { return TAlign(widget->property(kAlign).toInt()); }

// Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double x)
{
    // nearbyint follows the current rounding mode, which is to-nearest-even.
    return int(std::nearbyint(x));
}

void TLayoutScaler::Remember(QWidget* form)
{
    form_ = form;
    items_.clear();
    design_ = form->size();
    // The search is recursive, so skipping a widget by its tag does not skip its own children.
    const QList<QWidget*> children = form->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if (Tag(child) == TagNotScaled)
            continue;
        if (Tag(child) == TagKeepFont) {
            // Pin the size so a rescaled parent's font does not reach it.
            QFont font = child->font();
            // Setting the size to its current value looks idle, but it marks the size as
            // explicitly set, which stops inheritance.
            font.setPointSizeF(font.pointSizeF());
            child->setFont(font);
        }
        items_.push_back({child, child->geometry(), child->font().pointSizeF()});
    }
}

QSizeF TLayoutScaler::Rescale()
{
    if (form_.isNull())
        return {1, 1};
    return RescaleTo(form_->size());
}

QSizeF TLayoutScaler::RescaleTo(const QSize& client)
{
    if (design_.width() <= 0 || design_.height() <= 0)
        return {1, 1};
    const double kx = double(client.width()) / design_.width();
    const double ky = double(client.height()) / design_.height();
    for (const TItem& item : items_) {
        QWidget* w = item.Widget.data();
        // The widget may have been destroyed since Remember.
        if (w == nullptr)
            continue;
        const QRect& b = item.Bounds;
        switch (Align(w)) {
        case alNone:
        case alCustom:
            w->setGeometry(RoundEven(b.left() * kx), RoundEven(b.top() * ky),
                           RoundEven(b.width() * kx), RoundEven(b.height() * ky));
            break;
        case alTop:
        case alBottom:
            // An aligned widget is scaled across its edge only; its other dimension and its
            // position are left as they are.
            w->resize(w->width(), RoundEven(b.height() * ky));
            break;
        case alLeft:
        case alRight:
            w->resize(RoundEven(b.width() * kx), w->height());
            break;
        case alClient:
            break;
        }
        // Fonts follow the height factor alone: 9 points at ky 1.5 is 13.5, rounded to 14. A font
        // set in pixels reports -1 points and is left alone.
        if (Tag(w) != TagKeepFont && item.FontSize > 0) {
            QFont font = w->font();
            font.setPointSize(std::max(1, RoundEven(item.FontSize * ky)));
            w->setFont(font);
        }
    }
    return {kx, ky};
}

}  // namespace ui
