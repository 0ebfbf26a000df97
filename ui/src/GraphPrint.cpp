// The chart on paper: the print frame and axis, clock times on the time
// axis, and drawing into any painter.
#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QPainter>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>

#include "GraphSeries.h"
#include "ui/GraphControl.h"
#include "ui/LayoutScaler.h"

namespace ui {

namespace {
constexpr int kPrintWidth = 1000;
constexpr int kPrintHeight = 221;  // 1000 / 4.51
}  // namespace

// Switches the control to its look on paper. Call it before adding points: labels are chosen by
// economy_ and printMode_ as each point arrives, and the economy line takes points only once it is
// active.
void TGraphControl::PrepareForPrint(bool economy, Qt::BrushStyle hatch, const QDateTime& start)
{
    printMode_ = true;
    economy_ = economy;
    autoScroll_ = false;
    chart_->setBackgroundBrush(Qt::white);
    chart_->setPlotAreaBackgroundBrush(Qt::white);
    pnlButtons->hide();
    // A start at or before the epoch counts as no start, and the axis stays in minutes.
    if (start.isValid() && start.toMSecsSinceEpoch() > 0) {
        start_ = start;
        UseTimeAxis(true);
    }
    sHead->SetPenStyle(Qt::DashDotLine);
    sEnd->SetPenStyle(Qt::DashDotLine);
    if (economy) {
        sPressure->SetBrushStyle(hatch);
        sEconomLine->SetActive(true);
    }
    ResizeChart(QSize(kPrintWidth, kPrintHeight));
    ApplyPrintAxis();
}

// Fits the axis to the whole test and widens the tick step with its length. With a start time, 47
// minutes give a step of 47 / 15 + 1 = 4 and 48 visible minutes.
void TGraphControl::ApplyPrintAxis()
{
    const std::vector<QPointF>& points = sPressure->Points();
    const bool empty = points.empty();
    const double firstX = empty ? 0 : points.front().x();
    const double span = empty ? 0 : points.back().x() - firstX;
    int increment = 1;
    int visible = 0;
    if (start_.isValid()) {
        if (!empty) {
            increment = int(span) / 15 + 1;
            visible = int(span) + 1;
        }
    } else {
        const int rounded = RoundEven(empty ? window_.AxisMax : span);
        increment = rounded / 15 + 1;
        visible = empty ? 0 : int(std::trunc(span)) + 1;
    }
    increment = std::max(1, increment);
    // With steps of 2 to 5 minutes the minor ticks mark the single minutes, so a step of 4 gets
    // three. Longer steps get none, and a step of 1 is split into quarters.
    const int minor = increment > 5 ? 0 : increment > 1 ? increment - 1 : 3;
    window_.First = int(std::trunc(firstX));
    window_.Visible = visible;
    // An empty print still needs an axis that has a length.
    window_.SetAxis(firstX, firstX + std::max(1, visible));
    axisX_->setTickInterval(increment);
    axisX_->setTickAnchor(firstX);
    axisX_->setMinorTickCount(minor);
    if (axisTime_ != nullptr)
        axisTime_->setTickCount(std::max(2, std::max(1, visible) / increment + 1));
    ApplyWindow();
}

// removeAxis hands the axis back to the caller; the chart stays its parent
// so the axis put aside dies with the chart instead of leaking.
void TGraphControl::SwapBottomAxis(QAbstractAxis* shown, QAbstractAxis* replacement)
{
    // If the axis to be replaced is not on the chart, the swap has already been made and nothing
    // changes.
    if (!chart_->axes(Qt::Horizontal).contains(shown))
        return;
    chart_->removeAxis(shown);
    shown->setParent(chart_);
    chart_->addAxis(replacement, Qt::AlignBottom);
}

// The clock axis is created on first use and kept for later. The swap comes before SetAxes,
// because Qt attaches a series only to an axis its chart already holds.
void TGraphControl::UseTimeAxis(bool dateTime)
{
    QAbstractAxis* x = axisX_;
    if (dateTime) {
        if (axisTime_ == nullptr) {
            axisTime_ = new QDateTimeAxis(chart_);
            axisTime_->setFormat(QStringLiteral("hh:mm"));
            axisTime_->setLabelsFont(axisX_->labelsFont());
        }
        SwapBottomAxis(axisX_, axisTime_);
        x = axisTime_;
    } else if (axisTime_ != nullptr) {
        SwapBottomAxis(axisTime_, axisX_);
    }
    for (TGraphSeries* s : {sPressure.get(), sEconomLine.get(), sFlow.get(), sPressureNM.get(),
                            sHead.get(), sEnd.get()})
        s->SetAxes(x, axisY_);
    ScheduleFlush();
}

void TGraphControl::Render(QPainter* painter, const QRectF& target)
{
    // Points may still be waiting for their queued flush. Activating the layout afterwards brings
    // the plot area up to date before the overlay places its labels by it.
    Flush();
    chart_->layout()->activate();
    chartGraph->scene()->render(painter, target, QRectF(QPointF(0, 0), chart_->size()),
                                Qt::IgnoreAspectRatio);
}

QImage TGraphControl::ToImage()
{
    Flush();
    // The image has the chart's own size, so Render draws it without stretching.
    QImage image(chart_->size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    Render(&painter, QRectF(image.rect()));
    return image;
}

}  // namespace ui
