/*
 * Feeds coloured points to a QChart as a chain of component series. Append touches just the two
 * parallel vectors; Flush walks on from flushed_, Emit puts the selected points into runs, and
 * StartRun creates the Qt objects behind a run. A new range, new axes or a Clear goes through
 * Rebuild, which throws away the chart's copy and rewinds flushed_, so the curve stays blank until
 * the next Flush. Pen, brush and visibility are changed on the existing series without a rebuild.
 */
#include "GraphSeries.h"

#include <QAreaSeries>
#include <QChart>
#include <QLineSeries>

namespace ui {

namespace {
// Largest pending batch that Flush still appends point by point; from five points on it replaces
// the whole list.
constexpr qsizetype kAppendOneByOne = 4;
}  // namespace

TGraphSeries::TGraphSeries(QChart* chart, TKind kind, const QColor& color, int width)
    : chart_(chart), kind_(kind), color_(color), width_(width)
{
}

TGraphSeries::~TGraphSeries() = default;  // the chart owns the component series

void TGraphSeries::Append(const QPointF& point, const QColor& color)
{
    points_.push_back(point);
    colors_.push_back(color);
}

void TGraphSeries::Clear()
{
    points_.clear();
    colors_.clear();
    Rebuild();
}

void TGraphSeries::Rebuild()
{
    for (TRun& run : runs_) {
        QAbstractSeries* top = Top(run);
        // removeSeries hands ownership back from the chart, so the delete that follows is ours to
        // do.
        chart_->removeSeries(top);
        delete top;  // an area takes its line with it
    }
    runs_.clear();
    flushed_ = 0;
    lastEmitted_ = -1;
}

QAbstractSeries* TGraphSeries::Top(const TRun& run) const
{
    if (run.Area != nullptr)
        return run.Area;
    return run.Upper;
}

void TGraphSeries::StartRun(const QColor& color)
{
    TRun run;
    run.Color = color;
    run.Upper = new QLineSeries();
    if (kind_ == Area) {
        run.Area = new QAreaSeries(run.Upper);
        // QAreaSeries does not own its boundary line. Parenting the line to the area lets one
        // delete in Rebuild free both.
        run.Upper->setParent(run.Area);
    }
    Style(run);
    QAbstractSeries* top = Top(run);
    // The series must be in the chart before attachAxis, which fails for a series without a chart.
    chart_->addSeries(top);
    if (axisX_ != nullptr)
        top->attachAxis(axisX_);
    if (axisY_ != nullptr)
        top->attachAxis(axisY_);
    top->setVisible(active_);
    runs_.push_back(std::move(run));
}

void TGraphSeries::Style(TRun& run) const
{
    if (run.Area != nullptr) {
        run.Area->setPen(Qt::NoPen);
        run.Area->setBrush(QBrush(run.Color, brushStyle_));
        return;
    }
    QPen pen(run.Color, width_, penStyle_);
    pen.setCapStyle(Qt::FlatCap);
    run.Upper->setPen(pen);
}

bool TGraphSeries::InRange(size_t i) const
{
    // The limits are compared with the stored minutes, before mapX is applied, and both ends count
    // as inside.
    const double x = points_[i].x();
    return x >= from_ && x <= to_;
}

void TGraphSeries::Emit(size_t i, const std::function<double(double)>& mapX)
{
    // At i = 0 the initial lastEmitted_ of -1 would look like a match, hence the i > 0 test.
    const bool adjacent = i > 0 && lastEmitted_ == long(i) - 1;
    if (runs_.empty() || runs_.back().Color != colors_[i]) {
        StartRun(colors_[i]);
        // A run starts where the previous one ended, so the curve has no
        // gap at a change of colour.
        if (adjacent)
            runs_.back().Pending.append(QPointF(mapX(points_[i - 1].x()), points_[i - 1].y()));
    }
    runs_.back().Pending.append(QPointF(mapX(points_[i].x()), points_[i].y()));
    lastEmitted_ = long(i);
}

void TGraphSeries::Flush(const std::function<double(double)>& mapX)
{
    if (!Dirty())
        return;
    for (size_t i = flushed_; i < points_.size(); ++i) {
        const bool inside = InRange(i);
        // With x = 0..10 and range 3..5, i = 3 emits 2 and 3, then 4 and 5 follow, and 6 is
        // emitted because 5 was in range. 7 is skipped since 6 lies outside.
        const bool previousEmitted = i > 0 && lastEmitted_ == long(i) - 1;
        // The neighbour before the range, so the curve enters from the edge.
        if (inside && i > 0 && !previousEmitted)
            Emit(i - 1, mapX);
        // ... and the one after it, so it leaves through the other edge.
        if (inside || (previousEmitted && InRange(i - 1)))
            Emit(i, mapX);
    }
    for (TRun& run : runs_) {
        if (run.Pending.isEmpty())
            continue;
        // The component redraws the whole series for every point it is
        // given: a few live points go one by one, a batch in one replace.
        if (run.Pending.size() <= kAppendOneByOne) {
            for (const QPointF& p : run.Pending)
                run.Upper->append(p);
        } else {
            QList<QPointF> all = run.Upper->points();
            all.append(run.Pending);
            run.Upper->replace(all);
        }
        run.Pending.clear();
    }
    flushed_ = points_.size();
}

void TGraphSeries::SetRange(double from, double to)
{
    from_ = from;
    to_ = to;
    Rebuild();
}

// Points repeated at a colour change count twice: colours A, A, B give runs of 2 and 2, so 4 for
// three stored points.
int TGraphSeries::ChartPointCount() const
{
    int count = 0;
    for (const TRun& run : runs_)
        count += int(run.Upper->count());
    return count;
}

void TGraphSeries::Raise()
{
    for (TRun& run : runs_) {
        QAbstractSeries* top = Top(run);
        // Removing a series also detaches its axes, so they are attached again after it is added
        // back.
        chart_->removeSeries(top);
        chart_->addSeries(top);
        if (axisX_ != nullptr)
            top->attachAxis(axisX_);
        if (axisY_ != nullptr)
            top->attachAxis(axisY_);
        top->setVisible(active_);
    }
}

void TGraphSeries::SetActive(bool on)
{
    active_ = on;
    for (TRun& run : runs_)
        Top(run)->setVisible(on);
}

void TGraphSeries::SetPenStyle(Qt::PenStyle style)
{
    penStyle_ = style;
    for (TRun& run : runs_)
        Style(run);
}

void TGraphSeries::SetBrushStyle(Qt::BrushStyle style)
{
    brushStyle_ = style;
    for (TRun& run : runs_)
        Style(run);
}

void TGraphSeries::SetAxes(QAbstractAxis* x, QAbstractAxis* y)
{
    axisX_ = x;
    axisY_ = y;
    Rebuild();
}

}  // namespace ui
