// The chart's own drawing over the curves: labels, picture marks, the hint
// and the mouse (panning, clicks).
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "GraphOverlay.h"
#include "app/Vocabulary.h"
#include "ui/GraphControl.h"

namespace ui {

namespace {
const QColor kMaroon(128, 0, 0);
const QColor kLabelFill(255, 255, 206);
// A release less than 5 pixels sideways from the press is a click; from 5 pixels on it is a drag.
constexpr int kDragThreshold = 5;
// On paper the pictures are all drawn at this one size, whatever the size of their bitmaps.
constexpr int kPrintMarkWidth = 41;
constexpr int kPrintMarkHeight = 25;
constexpr double kHintReach = 5;  // pixels
constexpr int kLabelFontPixels = 11;

// The box moved (not shrunk) so that it lies inside `plot`; a box larger
// than the plot keeps its top left corner on the plot's.
QRectF InsidePlot(QRectF box, const QRectF& plot)
{
    // The max is applied last so that the left edge wins. In a plot from 50 to 200, a box 30 wide
    // at 190 moves to 170, and one 200 wide goes to 50.
    box.moveLeft(std::max(plot.left(), std::min(box.left(), plot.right() - box.width())));
    box.moveTop(std::max(plot.top(), std::min(box.top(), plot.bottom() - box.height())));
    return box;
}
}  // namespace

// The high Z value puts the overlay over the chart in their common scene. The owner is only
// referred to and must outlive the overlay.
TGraphOverlay::TGraphOverlay(TGraphControl* owner) : owner_(owner) { setZValue(1000); }

QRectF TGraphOverlay::boundingRect() const
{
    return QRectF(QPointF(0, 0), owner_->Chart()->size());
}

void TGraphOverlay::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    owner_->PaintLabels(painter);
}

// Expects the value in the display unit already. A code outside the modes leaves out the first
// line, and an unknown unit leaves the number bare.
QString GraphHintText(int code, double value, int unit)
{
    QString text;
    if (code >= app::ModeFirst && code <= app::ModeLast)
        text = QString::fromStdString(app::ModeName(code)) + QStringLiteral("\r\n");
    static const char* const units[] = {" атм.", " МПа", " bar"};
    text += QStringLiteral("Давление: ") + QString::fromStdString(app::FormatFixed(value, 2));
    if (unit >= 0 && unit <= 2)
        text += QString::fromUtf8(units[unit]);
    return text;
}

// Returns the text as drawn and reports its colour. "Пл. 0,85#-1" becomes "Пл. 0,85" in red, and
// with #0 the same text in black. Without "Пл." the part from # on stays in the text.
QString LabelDrawText(const QString& text, bool* red)
{
    QString result = text;
    // Service tags of the diagnostics are not for the operator's eyes.
    for (const char* tag : {"НСТД", "НСТР", "СТД", "СТР"}) {
        // The longer tags are tried first, because СТД and СТР are contained in them and removing
        // those first would leave a stray Н. Each tag is removed once, at its first place.
        const QString t = QString::fromUtf8(tag);
        const int at = result.indexOf(t);
        if (at >= 0)
            result.remove(at, t.size());
    }
    *red = false;
    const int hash = result.indexOf(QLatin1Char('#'));
    if (result.contains(QStringLiteral("Пл.")) && hash >= 0) {
        bool ok = false;
        // A flag that is not a number clears ok, so the part after # is still cut off but the text
        // stays black.
        const int flag = result.mid(hash + 1).trimmed().toInt(&ok);
        // The certificate form writes -1 for a value out of norm; any
        // non-zero flag is read as red so both spellings show.
        *red = ok && flag != 0;
        result.truncate(hash);
    }
    return result;
}

// Works from window_ in minutes rather than from the time axis, so it also holds while clock times
// are shown. With a plot from 100 to 500 and a window from 0 to 20, minute 5 lands at 200. A span
// of zero gives the left or bottom edge instead of a division by zero.
QPointF TGraphControl::ToPixel(double minutes, double value) const
{
    const QRectF plot = chart_->plotArea();
    const double xspan = window_.AxisMax - window_.AxisMin;
    const double ymin = axisY_->min();
    const double yspan = axisY_->max() - ymin;
    const double x = xspan > 0 ? plot.left() + (minutes - window_.AxisMin) / xspan * plot.width()
                               : plot.left();
    const double y = yspan > 0 ? plot.bottom() - (value - ymin) / yspan * plot.height()
                               : plot.bottom();
    return {x, y};
}

// Draws the labels in the order they were added. lastRight_ and lastBottom_ carry the place of one
// drawing to the next so that they can avoid each other, hence the reset on each pass; drawn_ is
// rebuilt as the record of what was painted.
void TGraphControl::PaintLabels(QPainter* painter)
{
    lastRight_ = 0;
    lastBottom_ = 0;
    drawn_.clear();
    if (labels_.empty())
        return;
    const std::vector<QPointF>& points = PressurePoints();
    // The limits are whole minutes: a window from 10.7 to 30.2 lets through labels from 10 to 30.
    double low = std::floor(window_.AxisMin);
    double high = std::floor(window_.AxisMax);
    if (start_.isValid()) {
        // With a start time the limits come from the data instead of the window: from 0 to the
        // minute after the last point.
        low = 0;
        high = points.empty() ? 0 : std::floor(points.back().x()) + 1;
    }
    painter->save();
    painter->setClipRect(QRectF(QPointF(0, 0), chart_->size()));
    // The height of zero pressure, where the stalks of the labels begin.
    const double y0 = ToPixel(0, 0).y();
    for (const TGraphLabel& label : labels_) {
        if (label.X < low || label.X > high)
            continue;
        // PaintTextLabel and PaintMark index the points without a test of their own and rely on
        // this one.
        if (label.PointIndex < 0 || size_t(label.PointIndex) >= points.size())
            continue;
        PaintTextLabel(painter, label, y0);
        // The text goes first, so the picture finds the text's box in lastRight_ and lastBottom_
        // and can give way to it.
        if (label.Code >= FirstMarkCode && label.Code <= LastMarkCode)
            PaintMark(painter, label, y0);
    }
    painter->restore();
}

void TGraphControl::PaintTextLabel(QPainter* painter, const TGraphLabel& label, double y0)
{
    bool red = false;
    const QString text = LabelDrawText(label.Text, &red);
    if (text.isEmpty())
        return;
    // Sized in the chart's own pixels (8 points on a 96 dpi screen), so a
    // printer's resolution does not blow the labels up.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kLabelFontPixels);
    const QFontMetricsF metrics(font);
    const double w = metrics.horizontalAdvance(text);
    const double h = metrics.height();
    const QPointF at = ToPixel(PressurePoints()[size_t(label.PointIndex)].x(),
                               PressurePoints()[size_t(label.PointIndex)].y());
    const double x = at.x();
    // y is the centre of the text, whose lower edge ends 8 pixels above the point. If y is 50, h
    // is 14 and an overlapping neighbour left lastBottom_ at 60, y becomes 71 and the box starts
    // at 61, just below that neighbour.
    double y = at.y() - h / 2 - 8;
    // Neighbouring labels would overlap: this one goes below the last.
    if (x - w / 2 - 5 < lastRight_ && std::fabs(lastBottom_ - y) < h + 10)
        y = lastBottom_ + h / 2 + 4;
    // These edges lie 2 pixels beyond the box and are taken before InsidePlot may move it.
    lastRight_ = x + w / 2 + 5;
    lastBottom_ = y + h / 2 + 5;

    // A label at the window's edge stays inside the plot: on a printed strip
    // the first one would otherwise cover the pressure scale's numbers.
    const QRectF box = InsidePlot(QRectF(x - w / 2 - 3, y - h / 2 - 3, w + 6, h + 6), chart_->plotArea());
    painter->setPen(QPen(kMaroon, 2));
    // Drawn before the box, which then covers the part of the stalk inside it.
    painter->drawLine(QPointF(x, y0), QPointF(x, box.center().y()));
    painter->setPen(QPen(Qt::gray, 1));
    painter->setBrush(kLabelFill);
    painter->drawRect(box);
    painter->setFont(font);
    painter->setPen(red ? Qt::red : Qt::black);
    painter->setBrush(Qt::NoBrush);
    painter->drawText(box, Qt::AlignCenter, text);
    drawn_.push_back({box, text, red ? QColor(Qt::red) : QColor(Qt::black), label.Code});
}

void TGraphControl::PaintMark(QPainter* painter, const TGraphLabel& label, double y0)
{
    // Only the picture depends on ShowKran; the label's text has been painted by now.
    if ((label.Code == 24 || label.Code == 25) && !settings_.ShowKran)
        return;
    const QPixmap& picture = marks_[size_t(label.Code - FirstMarkCode)];
    if (picture.isNull())
        return;
    const double w = printMode_ ? kPrintMarkWidth : picture.width();
    const double h = printMode_ ? kPrintMarkHeight : picture.height();
    // The picture's left edge, not its centre, stands at the point's time, and the stalk runs
    // along that edge.
    const double x = ToPixel(PressurePoints()[size_t(label.PointIndex)].x(), 0).x();
    const double bottom = y0 - 2;
    // The picture hangs from the top of the scale unless it would meet the last drawing. With y at
    // 20, h at 25 and lastBottom_ at 45, it starts at 46.
    double y = ToPixel(0, Display(settings_.PressureMax)).y();
    if (x < lastRight_ + w && std::fabs(lastBottom_ - y) < h + 5)
        y += std::fabs(lastBottom_ - y) + 1;
    lastRight_ = x + w + 1;
    lastBottom_ = y + h + 1;
    const QRectF box(x, y, w, h);
    painter->drawPixmap(box, picture, QRectF(picture.rect()));
    painter->setPen(QPen(kMaroon, 2));
    painter->drawLine(QPointF(x, bottom), QPointF(x, y));
    // A picture is recorded with an empty text and an invalid colour, so its code is what
    // identifies it.
    drawn_.push_back({box, QString(), QColor(), label.Code});
}

// Looks for the point nearest to the cursor sideways, at most 5 pixels away, and ignores a cursor
// more than 5 pixels above the curve. Of two points equally near, the later one wins. An empty
// result clears the tooltip.
QString TGraphControl::HintAt(const QPointF& viewPos) const
{
    const QPointF pos = chartGraph->mapToScene(viewPos.toPoint());
    if (!chart_->plotArea().contains(pos))
        return QString();
    const std::vector<QPointF>& points = PressurePoints();
    int best = -1;
    double bestDistance = kHintReach;
    for (size_t i = 0; i < points.size(); ++i) {
        const QPointF p = ToPixel(points[i].x(), points[i].y());
        const double d = std::fabs(p.x() - pos.x());
        // Inside the area under the point, or just above it.
        if (d <= bestDistance && pos.y() >= p.y() - kHintReach) {
            bestDistance = d;
            best = int(i);
        }
    }
    if (best < 0)
        return QString();
    return GraphHintText(codes_[size_t(best)], points[size_t(best)].y(), settings_.PressureUnit);
}

// A left press starts a pan and the left release ends it. Returning true keeps the event from the
// view, while a move outside a pan only updates the hint and goes on.
bool TGraphControl::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != chartGraph->viewport())
        return QFrame::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        mouseDownX_ = int(mouse->position().x());
        panStartMin_ = window_.AxisMin;
        panning_ = true;
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (panning_ && !printMode_) {
            const double plotWidth = chart_->plotArea().width();
            if (plotWidth <= 0)
                return true;
            const double span = window_.AxisMax - window_.AxisMin;
            // Measured from the press, not from the previous move, so rounding does not add up. On
            // a plot 400 wide showing 20 minutes, 100 pixels to the right is 5 minutes, and the
            // window starts 5 minutes earlier than at the press.
            const double moved = (mouse->position().x() - mouseDownX_) / plotWidth * span;
            const double newMin = panStartMin_ - moved;
            if (Pan(window_, newMin, newMin + span))
                ApplyWindow();
            return true;
        }
        chartGraph->setToolTip(HintAt(mouse->position()));
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (!panning_ || mouse->button() != Qt::LeftButton)
            break;
        panning_ = false;
        // A drag ends by snapping the window; a press without a drag counts as a click only in a
        // preview.
        if (std::abs(int(mouse->position().x()) - mouseDownX_) >= kDragThreshold) {
            SnapAfterPan(window_);
            ApplyWindow();
        } else if (preview_) {
            emit Clicked();
        }
        return true;
    }
    default:
        break;
    }
    return QFrame::eventFilter(watched, event);
}

}  // namespace ui
