/*
 * Draws one record's curves for printing, cut into strips along the time axis. The constructor
 * copies the record's samples and its two block series and sorts them by time; Plan then turns
 * them into index ranges, and Draw feeds one range at a time to a single off-screen graph control.
 * The strips hold indexes into these sorted copies, so a strip is valid only for the chart that
 * planned it. Because the control is cleared and refilled on each call, strips can be drawn in any
 * order and more than once.
 */
#include "PrintChart.h"

#include <QPainter>
#include <algorithm>

#include "app/Settings.h"
#include "platform/Paths.h"
#include "ui/GraphControl.h"

namespace reports {

namespace {

// Reduces a series to its times, so that PlanStrips can work on plain numbers. Positions match the
// series one for one.
std::vector<double> Times(const journal::TMiDataList& series)
{
    std::vector<double> times;
    times.reserve(series.size());
    for (const journal::TMiPoint& point : series)
        times.push_back(point.Time);
    return times;
}

// Works on a copy and leaves the record's series as it was; a null series becomes an empty one.
// The stable sort keeps points with equal times in their recorded order.
journal::TMiDataList Sorted(const journal::TMiDataList* series)
{
    journal::TMiDataList sorted = series ? *series : journal::TMiDataList();
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
    return sorted;
}

}  // namespace

// Modes 1 to 7 each pick a pattern, 1 being no brush at all. Any other number is solid, including
// -1, the default in TChartStyle.
Qt::BrushStyle HatchOf(int economMode)
{
    switch (economMode) {
    case 1: return Qt::NoBrush;
    case 2: return Qt::HorPattern;
    case 3: return Qt::VerPattern;
    case 4: return Qt::FDiagPattern;
    case 5: return Qt::BDiagPattern;
    case 6: return Qt::CrossPattern;
    case 7: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

TPrintChart::TPrintChart(const journal::TVU45Proxy& record, const app::TVoktSettings& settings, TChartStyle style)
    : samples_(record.Samples()), head_(Sorted(record.BlockSeries(0))), tail_(Sorted(record.BlockSeries(1))),
      style_(std::move(style))
{
    // Splitting into strips stops at the first time past a limit, so an out-of-order sample would
    // hold back the ones after it.
    std::stable_sort(samples_.begin(), samples_.end(), [](const auto& a, const auto& b) { return a.Time < b.Time; });
    chart_ = std::make_unique<ui::TGraphControl>(nullptr, ui::TGraphSettings::From(settings),
                                                 QString::fromStdString(platform::ResolvePath("Images")));
    chart_->setAttribute(Qt::WA_DontShowOnScreen);
}

TPrintChart::~TPrintChart() = default;

// The sort makes the last sample the latest one. A chart without samples gives 0, so callers tell
// the two apart by looking at Samples().
double TPrintChart::LastMinute() const { return samples_.empty() ? 0 : samples_.back().Time; }

std::vector<TStrip> TPrintChart::Plan(const TPagePlan& plan) const
{
    std::vector<double> times;
    times.reserve(samples_.size());
    for (const journal::TCurveSample& sample : samples_)
        times.push_back(sample.Time);
    return PlanStrips(plan, times, Times(head_), Times(tail_));
}

TPictureDraw TPrintChart::Drawing(std::shared_ptr<TPrintChart> chart, const TStrip& strip)
{
    // The strip is captured by value and the chart by shared pointer, since the drawing runs when
    // a page is rendered, after the caller's locals may be gone.
    return [chart, strip](QPainter& painter, const QRectF& target) { chart->Draw(painter, target, strip); };
}

void TPrintChart::Draw(QPainter& painter, const QRectF& target, const TStrip& strip)
{
    ui::TGraphControl& chart = *chart_;
    chart.Clear();
    chart.PrepareForPrint(style_.Econom, HatchOf(style_.EconomMode), style_.Start);
    chart.ShowFlow(style_.PrintFlow);
    chart.ShowFeedPressure(style_.PrintPressureNM);
    // Ranges are half-open: the end index belongs to the next strip, so no point is drawn twice.
    for (std::size_t i = strip.SampleBegin; i < strip.SampleEnd; ++i) {
        const journal::TCurveSample& s = samples_[i];
        chart.AddPoint(s.Code, QString::fromStdString(s.Label), s.PressureNM, s.Flow, s.Pressure, s.Time);
    }
    for (std::size_t i = strip.HeadBegin; i < strip.HeadEnd; ++i)
        chart.AddBlockPoint(0, -1, head_[i].Pressure, head_[i].Time);
    for (std::size_t i = strip.TailBegin; i < strip.TailEnd; ++i)
        chart.AddBlockPoint(1, -1, tail_[i].Pressure, tail_[i].Time);
    chart.Flush();

    // Turned a quarter counter-clockwise: the chart's top edge faces the
    // page's left side and its time axis runs up the page.
    painter.save();
    painter.translate(target.left(), target.bottom());
    painter.rotate(-90);
    // Width and height change places because of the turn: a target 100 wide and 250 high gives the
    // chart a 250 by 100 area, with its origin at the target's bottom left corner.
    chart.Render(&painter, QRectF(0, 0, target.height(), target.width()));
    painter.restore();
}

}  // namespace reports
