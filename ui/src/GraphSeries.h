#pragma once
// One curve of the pressure chart. Points are kept here and handed to the
// chart component in batches (Flush), because the component recomputes a
// whole series on every single point it is given; and only the points of a
// range of minutes around the visible window go to it, so a three-hour test
// costs what its visible half hour costs. Points of different colours go
// into consecutive runs, one component series per run, so the brake-pipe
// area shows every mode in its own colour.
#include <QBrush>
#include <QColor>
#include <QList>
#include <QPen>
#include <QPointF>
#include <functional>
#include <vector>

class QAbstractAxis;
class QAbstractSeries;
class QAreaSeries;
class QChart;
class QLineSeries;

namespace ui {

class TGraphSeries {
public:
    enum TKind { Line, Area };

    TGraphSeries(QChart* chart, TKind kind, const QColor& color, int width);
    ~TGraphSeries();
    TGraphSeries(const TGraphSeries&) = delete;
    TGraphSeries& operator=(const TGraphSeries&) = delete;

    void Append(const QPointF& point, const QColor& color);
    void Append(const QPointF& point) { Append(point, color_); }
    void Clear();

    // Hands the points added since the last flush to the chart component;
    // `mapX` turns a time in minutes into the axis value.
    void Flush(const std::function<double(double)>& mapX);
    // Drops the component series so the next Flush builds them anew (the
    // X mapping or the axes changed).
    void Rebuild();
    // The minutes whose points the component gets (and their neighbours
    // just outside, so the curve runs to the edge). Rebuilds.
    void SetRange(double from, double to);
    // Points the component holds now.
    int ChartPointCount() const;
    bool Dirty() const { return flushed_ != points_.size(); }

    // Adds the component series to the chart again so they are drawn above
    // everything added since.
    void Raise();
    void SetActive(bool on);
    bool Active() const { return active_; }
    void SetPenStyle(Qt::PenStyle style);
    void SetBrushStyle(Qt::BrushStyle style);
    void SetAxes(QAbstractAxis* x, QAbstractAxis* y);

    const std::vector<QPointF>& Points() const { return points_; }
    const std::vector<QColor>& Colors() const { return colors_; }
    int RunCount() const { return int(runs_.size()); }
    QColor Color() const { return color_; }

private:
    struct TRun {
        QColor Color;
        QLineSeries* Upper = nullptr;
        QAreaSeries* Area = nullptr;  // area runs only
        QList<QPointF> Pending;
    };
    bool InRange(size_t i) const;
    void Emit(size_t i, const std::function<double(double)>& mapX);
    void StartRun(const QColor& color);
    void Style(TRun& run) const;
    QAbstractSeries* Top(const TRun& run) const;

    QChart* chart_;
    TKind kind_;
    QColor color_;
    int width_;
    bool active_ = true;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    Qt::BrushStyle brushStyle_ = Qt::SolidPattern;
    QAbstractAxis* axisX_ = nullptr;
    QAbstractAxis* axisY_ = nullptr;
    std::vector<QPointF> points_;
    std::vector<QColor> colors_;
    size_t flushed_ = 0;
    long lastEmitted_ = -1;
    double from_ = -1e300;
    double to_ = 1e300;
    std::vector<TRun> runs_;
};

}  // namespace ui
