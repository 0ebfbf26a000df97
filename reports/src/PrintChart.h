#pragma once
// The test's chart on paper: strips of one record's curves drawn by a
// hidden chart control, turned 90° counter-clockwise (time runs up the page)
// straight into the page's painter.
#include <QDateTime>
#include <memory>
#include <vector>

#include "journal/VU45Proxy.h"
#include "reports/PrintValues.h"
#include "reports/Report.h"

namespace ui { class TGraphControl; }
namespace app { class TVoktSettings; }

namespace reports {

struct TChartStyle {
    bool PrintFlow = true;
    bool PrintPressureNM = false;
    bool Econom = false;
    int EconomMode = -1;
    QDateTime Start;  // invalid: minutes from -1
};

class TPrintChart {
public:
    TPrintChart(const journal::TVU45Proxy& record, const app::TVoktSettings& settings, TChartStyle style);
    ~TPrintChart();

    // Samples in time order (a record stored out of order still prints
    // every point, each in its strip).
    const std::vector<journal::TCurveSample>& Samples() const { return samples_; }
    double LastMinute() const;
    std::vector<TStrip> Plan(const TPagePlan& plan) const;

    // A drawing of one strip for a picture view; it keeps the chart alive.
    static TPictureDraw Drawing(std::shared_ptr<TPrintChart> chart, const TStrip& strip);
    void Draw(QPainter& painter, const QRectF& target, const TStrip& strip);

private:
    std::vector<journal::TCurveSample> samples_;
    journal::TMiDataList head_, tail_;
    TChartStyle style_;
    std::unique_ptr<ui::TGraphControl> chart_;
};

Qt::BrushStyle HatchOf(int economMode);

}  // namespace reports
