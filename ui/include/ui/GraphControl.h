#pragma once
// The pressure chart: one train test against time. The brake-pipe pressure
// is an area coloured by the mode of each point; flow, feed-line pressure and
// the head and tail blocks are lines; mode changes and diagnostic findings
// are drawn as labels and picture marks over the curves. The time axis shows
// whole minutes, follows the newest point and pages a minute at a time.
#include <QDateTime>
#include <QFrame>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/GraphTimeAxis.h"

class QAbstractAxis;
class QChart;
class QChartView;
class QDateTimeAxis;
class QGraphicsItem;
class QLabel;
class QPainter;
class QToolButton;
class QValueAxis;

namespace app { class TVoktSettings; }

namespace ui {

class TGraphSeries;

// What the chart takes from the settings.
struct TGraphSettings {
    int PressureUnit = 1;  // 0 Атм, 1 МПа, 2 Бар
    int PressureMax = 8;   // atmospheres; outside 4..10 it is 8
    bool ShowKran = true;  // marks 24 and 25
    static TGraphSettings From(const app::TVoktSettings& settings);
};

struct TGraphLabel {
    QString Text;
    uint8_t Kind = 0;       // 1 automatic mode-change label, 0 explicit label or mark
    double X = 0;           // time of the point, minutes
    int32_t PointIndex = 0; // the pressure point it points at
    int32_t Code = 0;       // mode 0..19 or mark 21..27
};

// A label or mark as last drawn (for the windows' tests and the screens).
struct TDrawnLabel {
    QRectF Box;
    QString Text;  // empty for a mark
    QColor TextColor;
    int Code = 0;
};

constexpr int FirstMarkCode = 21;
constexpr int LastMarkCode = 27;
constexpr double FlowFullScale = 3000;  // flow units at the top of the pressure axis
constexpr double PipePressureLimit = 8; // brake-pipe pressure is clipped here (atm)

// The hint of a pressure point: the mode's name on its own line, then the
// pressure with two decimals and the unit.
QString GraphHintText(int code, double value, int unit);
// A label's text as drawn: the service tags removed, the "Пл." density flag
// after '#' cut off. `red` tells the flag (non-zero: out of norm).
QString LabelDrawText(const QString& text, bool* red);

class TGraphControl : public QFrame {
    Q_OBJECT
public:
    explicit TGraphControl(QWidget* parent = nullptr, const TGraphSettings& settings = {},
                           const QString& imagesFolder = QString());
    ~TGraphControl() override;

    void Clear();
    void AddPoint(int code, const QString& text, double feed, double flow, double pressure,
                  double time);
    void AddFlow(double flow, double time);
    void AddFeedPressure(double pressure, double time);
    void AddPressure(int code, const QString& text, double pressure, double time);
    // block 0 head, 1 tail; colour 0xRRGGBB or -1 for the tail's own purple.
    void AddBlockPoint(int block, int color, double pressure, double time);
    void ShowFlow(bool on);
    void ShowFeedPressure(bool on);
    void FitTimeAxis();
    void HoldDrawing(bool on);
    void MakePreview(const QString& caption);
    void SetCaption(const QString& text);
    // For printing; `start` valid: the axis shows clock times from it.
    void PrepareForPrint(bool economy, Qt::BrushStyle hatch, const QDateTime& start);

    // Draws the chart with its labels and marks into any painter (screen,
    // image, PDF), scaled into `target`.
    void Render(QPainter* painter, const QRectF& target);
    QImage ToImage();
    // Hands pending points to the chart now instead of on the next pass of
    // the event loop.
    void Flush();

    int TrackNumber() const { return track_; }
    void SetTrackNumber(int track) { track_ = track; }

    // State, for the windows that use the chart and for tests.
    const TTimeWindow& Window() const { return window_; }
    const std::vector<TGraphLabel>& Labels() const { return labels_; }
    const std::vector<int>& Codes() const { return codes_; }
    const std::vector<TDrawnLabel>& DrawnLabels() const { return drawn_; }
    const std::vector<QPointF>& PressurePoints() const;
    const std::vector<QPointF>& FlowPoints() const;
    const std::vector<QPointF>& FeedPoints() const;
    const std::vector<QPointF>& HeadPoints() const;
    const std::vector<QPointF>& EndPoints() const;
    const std::vector<QColor>& PressureColors() const;
    int PressureRuns() const;
    // Brake-pipe points the chart component holds: those around the window.
    int PressureChartPoints() const;
    QString Caption() const { return caption_; }
    QString Footer() const;
    QString SubFooter() const;
    bool Holding() const { return holding_; }
    bool PrintMode() const { return printMode_; }
    QChart* Chart() const { return chart_; }
    // The hint at a point of the chart view, empty when no point is there.
    QString HintAt(const QPointF& viewPos) const;
    // Pixel position in the chart of a time (minutes) and a display value.
    QPointF ToPixel(double minutes, double value) const;

    // The overlay calls this after every repaint of the series.
    void PaintLabels(QPainter* painter);

signals:
    void Clicked();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitLook();
    void BuildButtons();
    void LoadMarks(const QString& folder);
    void UpdateButtons();
    void ApplyWindow();
    void ApplyPrintAxis();
    void ScheduleFlush();
    void FollowWindow();
    void UseTimeAxis(bool dateTime);
    void SwapBottomAxis(QAbstractAxis* shown, QAbstractAxis* replacement);
    double MapX(double minutes) const;
    double Display(double atm) const;
    QColor ModeQColor(int code) const;
    void SetFooter(const QString& text);
    void SetSubFooter(const QString& text);
    void ResizeChart(const QSize& size);
    void UpdateMargins();
    void OnButton(QToolButton* button);
    void PaintTextLabel(QPainter* painter, const TGraphLabel& label, double y0);
    void PaintMark(QPainter* painter, const TGraphLabel& label, double y0);

    TGraphSettings settings_;
    QChartView* chartGraph = nullptr;
    QChart* chart_ = nullptr;
    QValueAxis* axisY_ = nullptr;
    QValueAxis* axisX_ = nullptr;
    QDateTimeAxis* axisTime_ = nullptr;
    QWidget* pnlButtons = nullptr;
    QToolButton* sbRightAll = nullptr;
    QToolButton* sbRightOne = nullptr;
    QToolButton* sbLeftOne = nullptr;
    QToolButton* sbLeftAll = nullptr;
    QLabel* lblFooter = nullptr;
    QLabel* lblSubFooter = nullptr;
    QGraphicsItem* overlay_ = nullptr;

    std::unique_ptr<TGraphSeries> sPressure, sEconomLine, sFlow, sPressureNM, sHead, sEnd;
    std::array<QPixmap, LastMarkCode - FirstMarkCode + 1> marks_;

    TTimeWindow window_;
    bool autoScroll_ = true;
    bool printMode_ = false;
    bool economy_ = false;
    bool preview_ = false;
    bool holding_ = false;
    bool flushQueued_ = false;
    double loadedFrom_ = 0;  // minutes whose points the component holds
    double loadedTo_ = -1;
    int previousIndex_ = -1;
    QDateTime start_;
    std::vector<int> codes_;
    int lastModeCode_ = -1;  // colours the points of findings
    std::vector<TGraphLabel> labels_;
    std::vector<TDrawnLabel> drawn_;
    QString caption_;
    int track_ = -1;
    double lastRight_ = 0;
    double lastBottom_ = 0;
    int mouseDownX_ = -1;
    double panStartMin_ = 0;
    bool panning_ = false;
};

}  // namespace ui
