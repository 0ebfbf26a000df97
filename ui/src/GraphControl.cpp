/*
 * Builds and feeds a scrolling pressure chart. Readings come in through the Add methods, are
 * converted to the display unit and stored in series, and reach the chart later in one queued
 * Flush. The visible stretch of time lives in window_, which new points, the buttons, the mouse
 * and resizing change; ApplyWindow then passes it on to the axis and the buttons. Codes are stored
 * beside the pressure points, so one index finds both, and labels refer to points by the same
 * index. Clear empties all of this together, and the constructor calls it last, once the widgets
 * and series exist.
 */
#include "ui/GraphControl.h"

#include <QChart>
#include <QChartView>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QValueAxis>
#include <cmath>
#include <limits>
#include <optional>

#include "GraphOverlay.h"
#include "GraphSeries.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "ui/LayoutScaler.h"
#include "ui/ViewHelpers.h"

namespace ui {

namespace {

// Fixed width of the button panel; the 36-pixel buttons with their 2-pixel margins take 40 of it.
// FitTimeAxis subtracts it from the control's width while the panel is not hidden.
constexpr int kButtonColumn = 42;
// Chart margins in per cent of its size: left, top, right, bottom.
constexpr double kMarginLeft = 1, kMarginTop = 5, kMarginRight = 2, kMarginBottom = 2;

const QColor kNavy(0, 0, 128);
const QColor kMaroon(128, 0, 0);
const QColor kPurple(128, 0, 128);
const QColor kHeadColor(255, 128, 0);
// The order is that of the mark codes, because PaintMark takes the picture at the label's code
// minus FirstMarkCode. An entry added or moved here has to agree with those codes and with the
// size of marks_.
const char* const kMarkFiles[] = {"arrow.bmp", "feeling.bmp", "furlough.bmp", "kran_chet.bmp",
                                  "kran_nechet.bmp", "leak.bmp", "slow.bmp"};

// A time that has no whole minute (NaN, infinite, beyond int) drops its point.
bool WholeMinute(double time, int* minute)
{
    // The limit is tested before the cast, since converting a double that does not fit into an int
    // is undefined. Truncation goes towards zero, so 12.9 gives 12 and -0.5 gives 0; *minute is
    // left alone when the result is false.
    if (!std::isfinite(time) || std::fabs(time) >= double(std::numeric_limits<int>::max()))
        return false;
    *minute = int(std::trunc(time));
    return true;
}

QColor FromRgb(app::TColor rgb)
{
    // Red sits in bits 16 to 23, green in 8 to 15 and blue in 0 to 7, so 0x800000 gives the same
    // colour as kMaroon.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

}  // namespace

TGraphSettings TGraphSettings::From(const app::TVoktSettings& settings)
{
    // The values are taken over as they stand; their ranges are enforced by the constructor of
    // TGraphControl.
    TGraphSettings result;
    result.PressureUnit = settings.PressureUnit;
    result.PressureMax = settings.PressureMax;
    result.ShowKran = settings.ShowKran;
    return result;
}

TGraphControl::TGraphControl(QWidget* parent, const TGraphSettings& settings,
                             const QString& imagesFolder)
    : QFrame(parent), settings_(settings)
{
    // The maximum scales the flow curve, caps the feed and block curves and sets the top of the
    // pressure axis, so it is brought into range before anything uses it. A value outside 4 to 10
    // is not moved to the nearest limit: 12 becomes 8, not 10.
    if (settings_.PressureMax < 4 || settings_.PressureMax > 10)
        settings_.PressureMax = 8;
    // 0 is atm, 1 is MPa and 2 is bar, the order of the unit table in GraphHintText. Anything else
    // falls back to MPa.
    if (settings_.PressureUnit < 0 || settings_.PressureUnit > 2)
        settings_.PressureUnit = 1;
    setObjectName(QStringLiteral("GraphControl"));

    chart_ = new QChart();
    chart_->legend()->hide();
    chart_->setBackgroundRoundness(0);
    chart_->layout()->setContentsMargins(0, 0, 0, 0);
    chart_->setLocalizeNumbers(true);
    chart_->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    // The view takes ownership of the chart, so the chart and the axes parented to it need no
    // delete of their own.
    chartGraph = new QChartView(chart_, this);
    chartGraph->setObjectName(QStringLiteral("chartGraph"));
    chartGraph->setFrameShape(QFrame::NoFrame);
    // Without tracking, moves are reported only while a button is held, and the hint for the point
    // under the cursor would not appear.
    chartGraph->viewport()->setMouseTracking(true);
    // The viewport receives the mouse events, not this frame, so eventFilter picks them up there
    // for panning, clicks and hints.
    chartGraph->viewport()->installEventFilter(this);
    overlay_ = new TGraphOverlay(this);
    chartGraph->scene()->addItem(overlay_);

    axisX_ = new QValueAxis(chart_);
    // Dynamic ticks are placed from the anchor in steps of the tick interval. With an anchor of 0
    // and a step of 1 the labels stay on whole minutes while the window slides.
    axisX_->setTickType(QValueAxis::TicksDynamic);
    axisX_->setTickAnchor(0);
    axisX_->setLabelFormat(QStringLiteral("%.0f"));
    axisY_ = new QValueAxis(chart_);
    axisY_->setTickType(QValueAxis::TicksDynamic);
    axisY_->setTickAnchor(0);
    chart_->addAxis(axisX_, Qt::AlignBottom);
    chart_->addAxis(axisY_, Qt::AlignLeft);

    using K = TGraphSeries;
    sPressure = std::make_unique<K>(chart_, K::Area, FromRgb(app::ModeColor(-1)), 0);
    sEconomLine = std::make_unique<K>(chart_, K::Line, kNavy, 4);
    sFlow = std::make_unique<K>(chart_, K::Line, Qt::black, 2);
    sPressureNM = std::make_unique<K>(chart_, K::Line, kMaroon, 2);
    sHead = std::make_unique<K>(chart_, K::Line, kHeadColor, 3);
    sEnd = std::make_unique<K>(chart_, K::Line, kPurple, 3);
    // All six curves share one pair of axes. Flow therefore has no scale of its own, and AddFlow
    // converts it to the height of the pressure axis.
    for (TGraphSeries* s : {sPressure.get(), sEconomLine.get(), sFlow.get(), sPressureNM.get(),
                            sHead.get(), sEnd.get()})
        s->SetAxes(axisX_, axisY_);

    // Must run before Clear, which reaches UpdateButtons by way of FitTimeAxis and ApplyWindow and
    // needs all four buttons to exist.
    BuildButtons();
    lblFooter = new QLabel(this);
    lblFooter->setObjectName(QStringLiteral("lblFooter"));
    lblFooter->hide();
    lblSubFooter = new QLabel(this);
    lblSubFooter->setObjectName(QStringLiteral("lblSubFooter"));
    lblSubFooter->hide();
    auto* column = new QVBoxLayout();
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(chartGraph, 1);
    column->addWidget(lblSubFooter, 0, Qt::AlignHCenter);
    column->addWidget(lblFooter, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(pnlButtons);
    row->addLayout(column, 1);

    LoadMarks(imagesFolder.isEmpty() ? ImagesFolder() : imagesFolder);
    // InitLook and Clear stay at the end because they use the axes, series and labels created
    // above.
    InitLook();
    Clear();
}

TGraphControl::~TGraphControl()
{
    // The overlay calls back into this object; it must go first.
    delete overlay_;
    overlay_ = nullptr;
}

// Creates the paging buttons from a table. Each entry holds the address of the member that
// receives its button, and OnButton later compares against those members to tell which one was
// pressed.
void TGraphControl::BuildButtons()
{
    pnlButtons = new QWidget(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->setFixedWidth(kButtonColumn);
    auto* layout = new QVBoxLayout(pnlButtons);
    layout->setContentsMargins(2, 2, 2, 2);
    struct TButton {
        QToolButton** Slot;
        const char* Name;
        const char* Hint;
        QStyle::StandardPixmap Icon;
    };
    const TButton buttons[] = {
        {&sbRightAll, "sbRightAll", "Сдвинуть диаграмму в конец", QStyle::SP_MediaSkipForward},
        {&sbRightOne, "sbRightOne", "Вперёд на минуту", QStyle::SP_MediaSeekForward},
        {&sbLeftOne, "sbLeftOne", "Назад на минуту", QStyle::SP_MediaSeekBackward},
        {&sbLeftAll, "sbLeftAll", "Сдвинуть диаграмму в начало", QStyle::SP_MediaSkipBackward},
    };
    for (const TButton& b : buttons) {
        auto* button = new QToolButton(pnlButtons);
        button->setObjectName(QString::fromLatin1(b.Name));
        button->setToolTip(QString::fromUtf8(b.Hint));
        button->setIcon(style()->standardIcon(b.Icon));
        button->setAutoRaise(true);
        button->setFixedSize(36, 36);
        SetTag(button, TagNotScaled);
        layout->addWidget(button);
        // The button pointer is captured by value because the loop variable is gone by the time a
        // click arrives.
        connect(button, &QToolButton::clicked, this, [this, button] { OnButton(button); });
        *b.Slot = button;
    }
    // The stretch takes the spare height, which keeps the buttons together at the top.
    layout->addStretch(1);
    SetTag(pnlButtons, TagNotScaled);
}

// A picture that cannot be loaded leaves its slot empty and the rest are still tried; PaintMark
// draws nothing for an empty slot.
void TGraphControl::LoadMarks(const QString& folder)
{
    for (size_t i = 0; i < marks_.size(); ++i) {
        QImage image;
        if (!image.load(folder + QLatin1Char('/') + QLatin1String(kMarkFiles[i])) || image.isNull())
            continue;
        // Drawn transparent where it has the colour of its top-left pixel.
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setMask(pixmap.createMaskFromColor(QColor(image.pixel(0, 0)), Qt::MaskInColor));
        marks_[i] = pixmap;
    }
}

void TGraphControl::InitLook()
{
    printMode_ = false;
    const QColor face = palette().color(QPalette::Button);
    chart_->setBackgroundBrush(face);
    chart_->setPlotAreaBackgroundBrush(face);
    chart_->setPlotAreaBackgroundVisible(true);
    axisX_->setTickInterval(1);
    // Three minor ticks split each minute into four parts of 15 seconds.
    axisX_->setMinorTickCount(3);
    QFont font = axisY_->labelsFont();
    font.setPointSize(8);
    axisY_->setLabelsFont(font);
    axisX_->setLabelsFont(font);
    sPressure->SetBrushStyle(Qt::SolidPattern);
    // AddPressure feeds this line only while it is active, so it stays empty until PrepareForPrint
    // switches it on for an economy print.
    sEconomLine->SetActive(false);
}

// Drops the data and everything that refers to it by index: codes, labels and previousIndex_ must
// go together with the points. The print, preview, economy and holding flags are kept, so the
// control can be filled again in the same mode.
void TGraphControl::Clear()
{
    const bool mpa = settings_.PressureUnit == 1;
    // MPa needs a finer scale: a maximum of 8 gives an axis from 0 to 0.8 in steps of 0.1, while
    // the other units run from 0 to 8 in steps of 1.
    axisY_->setTickInterval(mpa ? 0.1 : 1);
    axisY_->setLabelFormat(mpa ? QStringLiteral("%.1f") : QStringLiteral("%.0f"));
    axisY_->setRange(0, mpa ? settings_.PressureMax / 10.0 : settings_.PressureMax);

    previousIndex_ = -1;
    caption_.clear();
    chart_->setTitle(QString());
    // MapX and ApplyWindow test start_ to choose between clock times and minutes, so it is emptied
    // along with the switch back to the minute axis.
    if (start_.isValid()) {
        start_ = QDateTime();
        UseTimeAxis(false);
    }
    for (TGraphSeries* s : {sPressure.get(), sEconomLine.get(), sFlow.get(), sPressureNM.get(),
                            sHead.get(), sEnd.get()})
        s->Clear();
    codes_.clear();
    lastModeCode_ = -1;
    labels_.clear();
    drawn_.clear();
    window_.First = 0;
    window_.Last = 0;
    lastRight_ = 0;
    lastBottom_ = 0;

    SetFooter(QStringLiteral("Операция: "));
    // The zero has as many decimals as AddPressure will show: 0,00 in MPa and 0,0 in the other
    // units.
    SetSubFooter(QStringLiteral("Давление: 0") + QLocale(QLocale::Russian).decimalPoint() +
                 (mpa ? QStringLiteral("00") : QStringLiteral("0")) + QLatin1Char(' ') +
                 QString::fromStdString(app::UnitName(settings_.PressureUnit)));
    // The window starts at 0 again and keeps its right edge. FitTimeAxis then fits it to the
    // control's width, except in print mode, where it returns at once.
    window_.SetAxis(0, window_.AxisMax);
    FitTimeAxis();
    overlay_->update();
}

// Passes one reading to three curves. Each part checks its own value, so a missing feed or flow
// does not stop the pressure point.
void TGraphControl::AddPoint(int code, const QString& text, double feed, double flow,
                             double pressure, double time)
{
    AddFlow(flow, time);
    AddFeedPressure(feed, time);
    AddPressure(code, text, pressure, time);
}

// Readings that arrive while the curve is switched off are not stored, so switching it on later
// leaves a gap for that stretch.
void TGraphControl::AddFlow(double flow, double time)
{
    int minute = 0;
    if (!sFlow->Active() || !std::isfinite(flow) || !WholeMinute(time, &minute))
        return;
    const double pmax = settings_.PressureMax;
    // A flow of FlowFullScale reaches the top of the pressure axis. With a maximum of 8, half of
    // it is plotted at 4, and anything larger stays at 8.
    const double y = std::min(pmax, pmax * flow / FlowFullScale);
    sFlow->Append(QPointF(time, Display(y)));
    ScheduleFlush();
}

void TGraphControl::AddFeedPressure(double pressure, double time)
{
    // Negative values (no reading) are not drawn; NaN fails the test too.
    int minute = 0;
    if (!sPressureNM->Active() || !(pressure >= 0) || !WholeMinute(time, &minute))
        return;
    // The cap comes before Display because PressureMax is in the reading's unit, not the displayed
    // one. With a maximum of 8, a reading of 9 is plotted as 8, and positive infinity ends there
    // too.
    const double p = std::min(pressure, double(settings_.PressureMax));
    sPressureNM->Append(QPointF(time, Display(p)));
    ScheduleFlush();
}

// Stores a pressure point with its code and decides whether it gets a label, changes the texts or
// moves the window. The order counts: label and footer are settled with the code as received, a
// preview may then replace that code, and only afterwards are the colour and codes_ derived from
// it.
void TGraphControl::AddPressure(int code, const QString& text, double pressure, double time)
{
    int minute = 0;
    // NaN and minus infinity mean no reading. Plus infinity passes and is cut to PipePressureLimit
    // below.
    const bool noPressure = std::isnan(pressure) || (std::isinf(pressure) && pressure < 0);
    if (!WholeMinute(time, &minute) || noPressure)
        return;
    window_.Last = minute;
    const bool first = codes_.empty();
    const int previous = first ? -1 : codes_.back();

    std::optional<TGraphLabel> label;
    // In economy mode a change of mode gets a short label. Codes 3, 3, 5 label the first and third
    // points, provided 5 is not modSlowFurlough. A mode that follows a code of 20 or more gets no
    // such label.
    if (economy_ && text.isEmpty() && code <= 19 &&
        (first || (code != previous && code != app::modSlowFurlough && previous < 20))) {
        label = TGraphLabel{QString::fromStdString(app::ModeAbbrev(code)), 1, time, 0, code};
    }
    // This case and the one above exclude each other: that one needs an empty text and a code up
    // to 19. Code 20 without a text gets no label at all.
    if (!text.isEmpty() || code > 20) {
        QString shown = text;
        // On paper the first label also names the mode in which the test starts, in front of its
        // text.
        if (printMode_ && first) {
            const QString abbrev = QString::fromStdString(app::ModeAbbrev(code));
            if (!abbrev.isEmpty())
                shown = abbrev + QLatin1Char(' ') + text;
        }
        label = TGraphLabel{shown, 0, time, 0, code};
    }
    // Codes from 20 up leave the last mode's name standing. isHidden is asked rather than
    // isVisible, because isVisible is also false for a label whose window is not on screen yet.
    if (!lblFooter->isHidden() && code < 20 && (first || code != previous))
        SetFooter(QStringLiteral("Операция: ") + QString::fromStdString(app::ModeName(code)));

    if (preview_) {
        // A finding does not change the plotted mode of a preview.
        label.reset();
        // The point takes the code before it, or -1 if it is the first, so codes_ holds no marks
        // in a preview.
        if (code >= FirstMarkCode)
            code = previous;
    }

    // The limit is PipePressureLimit, not the PressureMax of the other curves. The same capped
    // value goes into the text, the point and later the hint.
    const double p = std::min(pressure, PipePressureLimit);
    const double shown = Display(p);
    if (!lblSubFooter->isHidden()) {
        const int decimals = settings_.PressureUnit == 1 ? 2 : 1;
        SetSubFooter(QStringLiteral("Давление: ") +
                     QString::fromStdString(app::FormatFixed(shown, decimals)) + QLatin1Char(' ') +
                     QString::fromStdString(app::UnitName(settings_.PressureUnit)));
    }

    // A mark keeps its code for the hint and its label, but the area goes
    // on in the colour of the mode it interrupted.
    if (app::IsModeCode(code))
        lastModeCode_ = code;
    // Before the first mode code arrives lastModeCode_ is -1, which gives the default colour.
    const QColor color = ModeQColor(lastModeCode_);
    const QPointF point(time, shown);
    if (sEconomLine->Active())
        sEconomLine->Append(point, color);
    sPressure->Append(point, color);
    // Grows in step with the pressure points, because HintAt reads both with one index.
    codes_.push_back(code);

    const int index = int(codes_.size()) - 1;
    if (label) {
        // The label hangs on the point before this one, or on this one if there is none. For the
        // third point PointIndex is 1, while the label's X stays the third point's time.
        label->PointIndex = previousIndex_ >= 0 ? previousIndex_ : index;
        labels_.push_back(*label);
    }
    previousIndex_ = index;

    // ApplyWindow refreshes the buttons itself, so they are updated separately only when the
    // window stayed where it was.
    if (autoScroll_ && FollowNewPoint(window_))
        ApplyWindow();
    else
        UpdateButtons();
    ScheduleFlush();
}

// Block 0 goes to the head line and block 1 to the end line; another number is dropped without
// queuing a flush. The colour matters only for the end line, where a negative one selects purple.
void TGraphControl::AddBlockPoint(int block, int color, double pressure, double time)
{
    int minute = 0;
    if (std::isnan(pressure) || !WholeMinute(time, &minute))
        return;
    const double p = std::min(pressure, double(settings_.PressureMax));
    // Plus infinity has already become PressureMax, so only minus infinity is turned away here.
    if (!std::isfinite(p))
        return;
    const QPointF point(time, Display(p));
    if (block == 0)
        sHead->Append(point);
    else if (block == 1)
        sEnd->Append(point, color < 0 ? kPurple : FromRgb(app::TColor(color)));
    else
        return;
    ScheduleFlush();
}

void TGraphControl::ShowFlow(bool on) { sFlow->SetActive(on); }

void TGraphControl::ShowFeedPressure(bool on) { sPressureNM->SetActive(on); }

// Fits the time window to the chart's width. A print takes its window from ApplyPrintAxis, so the
// width must not change it.
void TGraphControl::FitTimeAxis()
{
    if (printMode_)
        return;
    // Worked out from the control rather than read from the view, because MakePreview hides the
    // panel and calls this before the layout has resized the view. A control 500 wide leaves 458
    // beside the panel.
    const int chartWidth = width() - (pnlButtons->isHidden() ? 0 : kButtonColumn);
    FitWindow(window_, chartWidth);
    ApplyWindow();
}

// While held, Flush leaves out the pressure area but still draws the lines, and points go on
// collecting in the series. Releasing queues a flush that catches up.
void TGraphControl::HoldDrawing(bool on)
{
    holding_ = on;
    if (!on)
        ScheduleFlush();
}

// Turns the control into a preview without buttons or feed curve, in which a click emits Clicked.
// Clear sets the pressure ticks and their format again, so the finer steps chosen here last until
// the next Clear.
void TGraphControl::MakePreview(const QString& caption)
{
    preview_ = true;
    pnlButtons->hide();
    ShowFeedPressure(false);
    lblSubFooter->show();
    lblFooter->show();
    SetCaption(caption);
    SetSubFooter(QStringLiteral("Давление: 0,00 МПа"));
    SetFooter(QStringLiteral("Операция: "));
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
    axisX_->setMinorTickCount(0);
    axisX_->setMinorGridLineVisible(false);
    axisY_->setTickInterval(0.25);
    axisY_->setLabelFormat(QStringLiteral("%.2f"));
    FitTimeAxis();
}

void TGraphControl::SetCaption(const QString& text)
{
    caption_ = text;
    chart_->setTitle(text);
    if (track_ > 0)
        SetFooter(QStringLiteral("Операция: Состав предъявлен"));
}

// Sets the sizes directly instead of waiting for the layout, so the chart has its new size at
// once. UpdateMargins goes last because it works from that size.
void TGraphControl::ResizeChart(const QSize& size)
{
    resize(size);
    chartGraph->resize(size);
    chart_->resize(QSizeF(size));
    chart_->layout()->activate();
    UpdateMargins();
}

void TGraphControl::UpdateMargins()
{
    // For a chart of 1000 by 221 the margins before rounding are 10 left, 11.05 top, 20 right and
    // 4.42 bottom.
    const QSizeF s = chart_->size();
    chart_->setMargins(QMargins(RoundEven(s.width() * kMarginLeft / 100),
                                RoundEven(s.height() * kMarginTop / 100),
                                RoundEven(s.width() * kMarginRight / 100),
                                RoundEven(s.height() * kMarginBottom / 100)));
}

// Turns minutes into the unit of the axis in use: minutes as they are, or milliseconds since the
// epoch once a start time is set. Minute 2.5 then lies 150000 ms after the start.
double TGraphControl::MapX(double minutes) const
{
    if (!start_.isValid())
        return minutes;
    return double(start_.toMSecsSinceEpoch()) + minutes * 60000.0;
}

double TGraphControl::Display(double atm) const
{
    return app::ToDisplayUnit(settings_.PressureUnit, atm);
}

QColor TGraphControl::ModeQColor(int code) const
{
    // A code without a colour takes that of code -1.
    app::TColor rgb = app::ModeColor(code);
    if (rgb == app::NoColor)
        rgb = app::ModeColor(-1);
    return FromRgb(rgb);
}

void TGraphControl::SetFooter(const QString& text) { lblFooter->setText(text); }

void TGraphControl::SetSubFooter(const QString& text) { lblSubFooter->setText(text); }

QString TGraphControl::Footer() const { return lblFooter->isHidden() ? QString() : lblFooter->text(); }

QString TGraphControl::SubFooter() const
{
    return lblSubFooter->isHidden() ? QString() : lblSubFooter->text();
}

// Has to follow a change of window_, since this is where the window reaches the axis. On the clock
// axis its edges go through MapX, the same mapping Flush gives the points, so curves and axis
// agree.
void TGraphControl::ApplyWindow()
{
    if (start_.isValid() && axisTime_ != nullptr) {
        axisTime_->setRange(QDateTime::fromMSecsSinceEpoch(qint64(MapX(window_.AxisMin))),
                            QDateTime::fromMSecsSinceEpoch(qint64(MapX(window_.AxisMax))));
    } else {
        axisX_->setRange(window_.AxisMin, window_.AxisMax);
    }
    UpdateButtons();
    if (overlay_ != nullptr)
        overlay_->update();
    // The chart holds only the points between loadedFrom_ and loadedTo_; a window that reaches
    // past them needs a flush to bring in more.
    if (window_.AxisMin < loadedFrom_ || window_.AxisMax > loadedTo_)
        ScheduleFlush();
}

void TGraphControl::UpdateButtons()
{
    sbLeftAll->setEnabled(CanPageLeft(window_));
    sbLeftOne->setEnabled(CanPageLeft(window_));
    sbRightAll->setEnabled(CanPageRight(window_));
    sbRightOne->setEnabled(CanPageRight(window_));
}

void TGraphControl::OnButton(QToolButton* button)
{
    if (!button->isEnabled())
        return;
    if (button == sbLeftAll)
        PageLeftAll(window_);
    else if (button == sbLeftOne)
        PageLeftOne(window_);
    else if (button == sbRightAll)
        PageRightAll(window_);
    else if (button == sbRightOne) {
        // The largest time is searched for among all points, so it does not depend on the order in
        // which they came. Without points it stays at minus infinity.
        double largest = -std::numeric_limits<double>::infinity();
        for (const QPointF& p : sPressure->Points())
            largest = std::max(largest, p.x());
        PageRightOne(window_, largest);
    }
    ApplyWindow();
}

// The zero timer fires once control returns to the event loop, so a burst of points costs a single
// flush. With the control as context, the call is dropped if the control is destroyed first.
void TGraphControl::ScheduleFlush()
{
    if (flushQueued_)
        return;
    flushQueued_ = true;
    QTimer::singleShot(0, this, [this] { Flush(); });
}

// Limits what the series hand to the chart to the window and a margin, and sets new bounds only
// when the window leaves the old ones.
void TGraphControl::FollowWindow()
{
    double from = window_.AxisMin;
    double to = window_.AxisMax;
    if (printMode_) {
        // A print shows the whole test.
        from = -std::numeric_limits<double>::max();
        to = std::numeric_limits<double>::max();
    } else if (from >= loadedFrom_ && to <= loadedTo_) {
        return;
    } else {
        // Room on both sides, so paging and panning rarely reload.
        const double margin = std::max(2.0, (to - from) / 2);
        // A window from 10 to 30 loads 0 to 40. A window of 2 minutes still gets 2 on each side.
        from -= margin;
        to += margin;
    }
    // In print mode the bounds are the same at each flush, so the ranges are set only the first
    // time.
    if (from == loadedFrom_ && to == loadedTo_)
        return;
    loadedFrom_ = from;
    loadedTo_ = to;
    for (TGraphSeries* s : {sPressure.get(), sEconomLine.get(), sFlow.get(), sPressureNM.get(),
                            sHead.get(), sEnd.get()})
        s->SetRange(from, to);
}

// Sets the loaded range first, then draws the pressure area and the lines over it. Render and
// ToImage call this directly, so a queued flush may still follow; it simply runs once more.
void TGraphControl::Flush()
{
    flushQueued_ = false;
    FollowWindow();
    const auto map = [this](double minutes) { return MapX(minutes); };
    const int areaRuns = sPressure->RunCount();
    if (!holding_)
        sPressure->Flush(map);
    // A new area run would cover the lines added before it.
    const bool raise = sPressure->RunCount() != areaRuns;
    for (TGraphSeries* s :
         {sEconomLine.get(), sFlow.get(), sPressureNM.get(), sHead.get(), sEnd.get()}) {
        if (raise)
            s->Raise();
        s->Flush(map);
    }
    // The print axis spans the data, so new points change it. ApplyWindow queues no further flush
    // from here, because the loaded range already has no limits.
    if (printMode_)
        ApplyPrintAxis();
    overlay_->update();
}

// Times are in minutes and pressures in the display unit, as the Add methods stored them, even
// while the axis shows clock times.
const std::vector<QPointF>& TGraphControl::PressurePoints() const { return sPressure->Points(); }
const std::vector<QPointF>& TGraphControl::FlowPoints() const { return sFlow->Points(); }
const std::vector<QPointF>& TGraphControl::FeedPoints() const { return sPressureNM->Points(); }
const std::vector<QPointF>& TGraphControl::HeadPoints() const { return sHead->Points(); }
const std::vector<QPointF>& TGraphControl::EndPoints() const { return sEnd->Points(); }
const std::vector<QColor>& TGraphControl::PressureColors() const { return sPressure->Colors(); }
int TGraphControl::PressureRuns() const { return sPressure->RunCount(); }
int TGraphControl::PressureChartPoints() const { return sPressure->ChartPointCount(); }

// A print keeps the size given by ResizeChart, so a resize does not refit it. On screen the
// chart's size comes first, since the margins are worked out from it.
void TGraphControl::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    if (printMode_)
        return;
    chart_->resize(QSizeF(chartGraph->size()));
    UpdateMargins();
    FitTimeAxis();
    // Held drawing is released at the first resize outside print mode.
    if (holding_)
        HoldDrawing(false);
}

}  // namespace ui
