/*
 * Draws a vertical bar as a stack of pictures, one per segment. The value and segment count are
 * clamped on entry, and painting asks Picture for the state of each segment and maps it to a
 * loaded pixmap. TMiIndicator reuses the same painting loop but passes its status to the rule,
 * which adds green and red pictures.
 */
#include "ui/Indicator.h"

#include <QPainter>
#include <functional>

#include "dialogcore/IndicatorRules.h"
#include "ui/ViewHelpers.h"

namespace ui {

namespace {

QPixmap Load(const char* name, const QColor& fallback) {
    QPixmap p(ImagePath(name));
    // A missing picture still gives a readable bar.
    if (p.isNull()) {
        p = QPixmap(14, 4);
        p.fill(fallback);
    }
    return p;
}

// The same index i selects both the rectangle and the picture, so the two must count segments in
// the same direction.
void PaintBar(QWidget* w, int segments, const std::function<const QPixmap&(int)>& picture) {
    QPainter painter(w);
    for (int i = 0; i < segments; ++i) {
        const dialogcore::TSegmentRect r = dialogcore::SegmentRect(w->height(), segments, i);
        painter.drawPixmap(QRect(0, r.Top, w->width(), r.Height), picture(i));
    }
}

}  // namespace

TIndicator::TIndicator(QWidget* parent)
    : QWidget(parent), lit_(Load("b_range_blue.bmp", QColor(40, 90, 220))),
      unlit_(Load("b_range_gray.bmp", QColor(190, 190, 190))) {
    // Fit reads lit_ for the size, so it has to run after the pictures are loaded.
    Fit();
}

void TIndicator::Fit() {
    // As wide as the picture and never wider; as high as the segments.
    setFixedWidth(lit_.width());
    // Two pixels per segment is the least height a layout may squeeze the bar to.
    setMinimumHeight(segments_ * 2);
    resize(lit_.width(), lit_.height() * segments_);
}

void TIndicator::SetValue(int n) {
    // Clamping comes before the comparison, so repeated values beyond the limit do not cause a
    // repaint. A hidden bar needs no update, as showing it paints it anyway.
    const int v = dialogcore::ClampSegments(n, segments_);
    if (v == value_)
        return;
    value_ = v;
    if (isVisible())
        update();
}

void TIndicator::SetSegments(int n) {
    segments_ = n < 1 ? 1 : n;
    // A smaller segment count may no longer hold the old value, so it is clamped again.
    value_ = dialogcore::ClampSegments(value_, segments_);
    Fit();
    if (isVisible())
        update();
}

int TIndicator::Picture(int fromBottom) const {
    return dialogcore::SegmentPicture(value_, segments_, fromBottom, false, 0);
}

void TIndicator::paintEvent(QPaintEvent*) {
    // The explicit return type matters: without it the lambda would return a pixmap copy, and
    // std::function would pass on a reference to a temporary that is already gone.
    PaintBar(this, Segments(), [this](int i) -> const QPixmap& {
        return Picture(i) == dialogcore::spLit ? lit_ : unlit_;
    });
}

TMiIndicator::TMiIndicator(QWidget* parent)
    : TIndicator(parent), green_(Load("b_range_green.bmp", QColor(40, 170, 60))),
      red_(Load("b_range_red.bmp", QColor(210, 40, 40))) {}

void TMiIndicator::SetStatusShown(bool on) {
    if (on == statusShown_)
        return;
    statusShown_ = on;
    update();
}

void TMiIndicator::SetStatus(int colour) {
    if (colour == status_)
        return;
    status_ = colour;
    update();
}

int TMiIndicator::Picture(int fromBottom) const {
    return dialogcore::SegmentPicture(Value(), Segments(), fromBottom, statusShown_, status_);
}

void TMiIndicator::paintEvent(QPaintEvent*) {
    PaintBar(this, Segments(), [this](int i) -> const QPixmap& {
        switch (Picture(i)) {
        case dialogcore::spLit: return lit_;
        case dialogcore::spGreen: return green_;
        case dialogcore::spRed: return red_;
        // Any other state falls back to the unlit picture.
        default: return unlit_;
        }
    });
}

}  // namespace ui
