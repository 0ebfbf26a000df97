/*
 * Feeds the graph control with coded points and checks what it stores, what it passes to the chart
 * and what it draws. Points can be read back as soon as they are added, but tests call Flush
 * before looking at colours and runs, and ToImage or Render before looking at DrawnLabels. The
 * control's width sets how many minutes its window shows, and paging, panning and the share of
 * points that reaches the chart depend on it. Previews and printed strips use the same control
 * with other rules for labels, footers and axes.
 */
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QFileInfo>
#include <QImage>
#include <QPdfWriter>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QValueAxis>
#include <cmath>
#include <gtest/gtest.h>

#include "QtPrint.h"
#include <limits>

#include "ui/GraphControl.h"

using namespace ui;

namespace {

// In unit 0 pressures are plotted in the numbers they are fed in, so expected heights can be
// compared with the inputs directly. The default settings plot a tenth of that, in MPa.
TGraphSettings Atm(int pressureMax = 8)
{
    TGraphSettings s;
    s.PressureUnit = 0;
    s.PressureMax = pressureMax;
    return s;
}

// A folder with every mark picture: 20 x 12, white background.
class TMarkFolder {
public:
    TMarkFolder()
    {
        for (const char* name : {"arrow.bmp", "feeling.bmp", "furlough.bmp", "kran_chet.bmp",
                                 "kran_nechet.bmp", "leak.bmp", "slow.bmp"}) {
            QImage image(20, 12, QImage::Format_RGB32);
            image.fill(Qt::white);
            // The temporary painter ends with this statement, so the picture is finished before it
            // is saved.
            QPainter(&image).fillRect(4, 2, 12, 8, Qt::red);
            image.save(dir_.filePath(name));
        }
    }
    QString Path() const { return dir_.path(); }

private:
    // The folder is deleted with this object, so the test keeps it alive longer than the controls
    // given its path.
    QTemporaryDir dir_;
};

// Finds a paging button by object name, which makes those names part of what the tests rely on.
QToolButton* Button(TGraphControl& g, const char* name)
{
    return g.findChild<QToolButton*>(name);
}

}  // namespace

TEST(GraphControl, ClipsAndScalesTheCurves)
{
    struct TCase {
        int PressureMax;
        double Pipe, Feed, Flow;
        double PipeY, FeedY, FlowY;
    };
    // Flow is scaled so that 3000 reaches the axis top: 1500 gives 10 x 1500 / 3000 = 5 on an axis
    // to 10, and 4 on an axis to 8. Feed is clipped at the axis maximum, so 9.5 stays on the first
    // axis and becomes 8 on the second. A negative flow is scaled but not raised to zero.
    const TCase cases[] = {
        {10, 9.5, 9.5, 1500, 8, 9.5, 5},  // the pipe is clipped at 8 whatever the axis
        {8, 9.5, 9.5, 1500, 8, 8, 4},
        {8, 5, 6, 6000, 5, 6, 8},         // flow beyond full scale stays at the top
        {8, 5, 6, -10, 5, 6, 8 * -10 / 3000.0},
        {3, 5, 6, 3000, 5, 6, 8},         // a PressureMax outside 4..10 means 8
    };
    for (const TCase& c : cases) {
        TGraphControl g(nullptr, Atm(c.PressureMax));
        // AddPoint takes feed, flow and then pipe, unlike the table's order. The first two cases
        // have equal pressures and would not notice a swap; the cases with 5 and 6 do.
        g.AddPoint(3, "", c.Feed, c.Flow, c.Pipe, 0.5);
        ASSERT_EQ(g.PressurePoints().size(), 1u);
        EXPECT_DOUBLE_EQ(g.PressurePoints()[0].y(), c.PipeY);
        EXPECT_DOUBLE_EQ(g.FeedPoints()[0].y(), c.FeedY);
        EXPECT_DOUBLE_EQ(g.FlowPoints()[0].y(), c.FlowY);
    }
}

TEST(GraphControl, ShowsPressuresInTheSettingsUnit)
{
    // The inputs stay in atmospheres and are divided by ten for drawing: 5 becomes 0.5 and 4.9
    // becomes 0.49. Flow at its full scale of 3000 reaches the axis top, now 0.8.
    TGraphControl g(nullptr, TGraphSettings{});  // MPa
    g.AddPoint(3, "", 6, 3000, 5, 0);
    g.AddBlockPoint(0, -1, 4.9, 0);
    EXPECT_DOUBLE_EQ(g.PressurePoints()[0].y(), 0.5);
    EXPECT_DOUBLE_EQ(g.FeedPoints()[0].y(), 0.6);
    EXPECT_DOUBLE_EQ(g.FlowPoints()[0].y(), 0.8);
    EXPECT_DOUBLE_EQ(g.HeadPoints()[0].y(), 0.49);
    auto* axis = qobject_cast<QValueAxis*>(g.Chart()->axes(Qt::Vertical).first());
    EXPECT_DOUBLE_EQ(axis->max(), 0.8);
}

TEST(GraphControl, BadPointsAreDroppedOrDrawnNeverFatal)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    TGraphControl g(nullptr, Atm());
    g.resize(800, 300);
    g.show();
    g.AddPoint(3, "", 5, 100, 5, nan);     // no minute: dropped
    g.AddPoint(3, "", 5, 100, 5, inf);
    // A finite number, yet dropped like the others, so minutes have an upper limit besides having
    // to be finite.
    g.AddPoint(3, "", 5, 100, 5, 3e12);
    g.AddPoint(3, "", nan, nan, nan, 1);   // nothing to draw
    EXPECT_TRUE(g.PressurePoints().empty());
    EXPECT_TRUE(g.FlowPoints().empty());
    EXPECT_TRUE(g.FeedPoints().empty());
    g.AddPoint(3, "", -10, -10, -10, 2);   // no reading: drawn below the axis, feed skipped
    g.AddPoint(3, "", 5, 100, inf, 3);     // clipped
    g.AddPoint(5, "", 5, 100, 4, 1.5);     // time going backwards
    g.AddBlockPoint(1, 0xFF0000, nan, 2);
    g.AddBlockPoint(1, 0xFF0000, inf, 2);
    g.AddBlockPoint(7, -1, 4, 2);          // no such block
    g.AddPressure(22, QString(10000, QChar(0x0416)), 4.5, 4);
    // The four are -10, the infinite pressure clipped to 8, the point at minute 1.5 and the 4.5
    // from AddPressure. Feed has two, since -10 is skipped there and AddPressure carries no feed.
    ASSERT_EQ(g.PressurePoints().size(), 4u);
    EXPECT_DOUBLE_EQ(g.PressurePoints()[0].y(), -10);
    EXPECT_DOUBLE_EQ(g.PressurePoints()[1].y(), 8);
    EXPECT_EQ(g.FeedPoints().size(), 2u);
    // Of the three block points NaN is dropped, infinity is clipped to 8 and block 7 is ignored.
    EXPECT_EQ(g.EndPoints().size(), 1u);
    EXPECT_DOUBLE_EQ(g.EndPoints()[0].y(), 8);
    const QImage image = g.ToImage();  // the huge label is drawn, clipped
    EXPECT_FALSE(image.isNull());
    // The dropped minutes did not move the end of the window, nor did the step back to 1.5.
    EXPECT_EQ(g.Window().Last, 4);
}

TEST(GraphControl, AreaColoursFollowTheModes)
{
    TGraphControl g(nullptr, Atm());
    g.AddPressure(3, "", 5, 0);
    g.AddPressure(3, "", 5, 0.1);
    g.AddPressure(5, "", 4.3, 0.2);
    g.AddPressure(23, "", 4.3, 0.3);  // a mark keeps the colour of the mode
    g.AddPressure(6, "", 4.3, 0.4);
    g.AddPressure(17, "", 4.3, 0.5);  // a code without colour: the grey of no mode
    g.Flush();
    const std::vector<QColor>& c = g.PressureColors();
    EXPECT_EQ(c[0], QColor(0, 128, 0));
    EXPECT_EQ(c[2], QColor(0, 0, 255));
    EXPECT_EQ(c[3], QColor(0, 0, 255));
    EXPECT_EQ(c[4], QColor(255, 0, 0));
    EXPECT_EQ(c[5], QColor(112, 112, 112));
    // The six points are green, green, blue, blue, red and grey; neighbours of one colour share a
    // run, which makes four.
    EXPECT_EQ(g.PressureRuns(), 4);
    // Codes are stored as given: 23 stays 23 although its point takes the blue of mode 5.
    EXPECT_EQ(g.Codes(), (std::vector<int>{3, 3, 5, 23, 6, 17}));
}

TEST(GraphControl, LabelsForModesAndFindings)
{
    TGraphControl g(nullptr, Atm());
    g.AddPressure(3, "", 5, 0);
    g.AddPressure(3, "Начало", 5, 1);
    g.AddPressure(26, "", 5, 2);
    ASSERT_EQ(g.Labels().size(), 2u);
    EXPECT_EQ(g.Labels()[0].Text, "Начало");
    EXPECT_EQ(g.Labels()[0].PointIndex, 0);  // points at the previous point
    // Code 26 came without a text and is labelled all the same. Its kind is 0, whereas the mode
    // labels of economy printing below have kind 1.
    EXPECT_EQ(g.Labels()[1].Code, 26);
    EXPECT_EQ(g.Labels()[1].Kind, 0);
    EXPECT_EQ(g.Labels()[1].PointIndex, 1);

    // Economy printing labels every change of mode, except to code 12.
    TGraphControl p(nullptr, Atm());
    p.PrepareForPrint(true, Qt::BDiagPattern, QDateTime());
    p.AddPressure(3, "", 5, 0);
    p.AddPressure(3, "", 5, 0.5);
    p.AddPressure(5, "", 4.3, 1);
    p.AddPressure(12, "", 3.7, 2);
    p.AddPressure(9, "Пл. 0,2#1", 5, 3);
    // Five points give three labels: one for the opening mode 3, one for the change to 5, none for
    // 12, and the density text at code 9, which gets no abbreviation in front.
    ASSERT_EQ(p.Labels().size(), 3u);
    EXPECT_EQ(p.Labels()[0].Text, "З");
    EXPECT_EQ(p.Labels()[0].Kind, 1);
    EXPECT_EQ(p.Labels()[1].Text, "Т");
    EXPECT_EQ(p.Labels()[2].Text, "Пл. 0,2#1");

    // Previews keep no labels and plot a finding in the mode it interrupted.
    TGraphControl v(nullptr, Atm());
    v.MakePreview("1");
    v.AddPressure(5, "Метка", 4, 0);
    v.AddPressure(22, "", 4, 1);
    EXPECT_TRUE(v.Labels().empty());
    // Code 22 is replaced by the 5 before it, unlike in an ordinary graph, where the mark's own
    // code is kept.
    EXPECT_EQ(v.Codes(), (std::vector<int>{5, 5}));

    // The first printed label carries the mode's abbreviation.
    TGraphControl q(nullptr, Atm());
    q.PrepareForPrint(false, Qt::SolidPattern, QDateTime());
    q.AddPressure(5, "начало", 4, 0);
    ASSERT_EQ(q.Labels().size(), 1u);
    EXPECT_EQ(q.Labels()[0].Text, "Т начало");
}

TEST(GraphControl, LabelTextAsDrawn)
{
    // In a density label the part after # is a flag: 1 and -1 mean red, 0 and the non-number x do
    // not, and the flag is cut from the drawn text. The markers are removed at the start or inside
    // the text. НСТД contains СТД, so removing the shorter one first would leave a stray Н.
    const struct {
        const char* Text;
        const char* Drawn;
        bool Red;
    } cases[] = {
        {"Пл. 0,25#1", "Пл. 0,25", true},
        {"Пл. 0,25#0", "Пл. 0,25", false},
        {"Пл. >90'#-1", "Пл. >90'", true},  // the certificate form's spelling of red
        {"Утечка#1", "Утечка#1", false},  // the flag belongs to density labels only
        {"НСТДУтечка", "Утечка", false},
        {"СТДСТР", "", false},
        {"Пл. НСТР0,3#x", "Пл. 0,3", false},
    };
    for (const auto& c : cases) {
        // Starts as true, so the cases expecting false prove that the function writes the flag and
        // does not just leave it.
        bool red = true;
        EXPECT_EQ(LabelDrawText(QString::fromUtf8(c.Text), &red), QString::fromUtf8(c.Drawn)) << c.Text;
        EXPECT_EQ(red, c.Red) << c.Text;
    }
}

TEST(GraphControl, NeighbouringLabelsAreStackedAndFlagsColoured)
{
    TGraphControl g(nullptr, Atm());
    g.resize(1000, 300);
    g.show();
    // A label points at the point before it.
    g.AddPressure(3, "", 5, 0);
    g.AddPressure(3, "", 5, 1.0);
    // At this width a minute takes about 60 pixels, so labels 0.001 minute apart fall on
    // practically the same spot, while the third is eight minutes away.
    g.AddPressure(3, "Пл. 0,4#1", 5, 1.001);
    g.AddPressure(3, "Пл. 0,1#0", 5, 1.002);
    g.AddPressure(3, "", 5, 9);
    g.AddPressure(3, "Далеко", 5, 9.001);
    g.ToImage();
    const std::vector<TDrawnLabel>& d = g.DrawnLabels();
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].TextColor, QColor(Qt::red));
    EXPECT_EQ(d[1].TextColor, QColor(Qt::black));
    EXPECT_EQ(d[0].Text, "Пл. 0,4");
    EXPECT_GT(d[1].Box.top(), d[0].Box.bottom());         // moved below the first
    EXPECT_DOUBLE_EQ(d[2].Box.center().y(), d[0].Box.center().y());  // far away: not moved
    // The same picture twice: drawing does not eat the texts.
    g.ToImage();
    EXPECT_EQ(g.DrawnLabels()[0].Text, "Пл. 0,4");
}

// A printed strip's first label sits on the window's left edge and a high
// pressure's label at its top: both boxes stay inside the plot, so neither
// covers the pressure scale's numbers or the strip's title.
TEST(GraphControl, LabelBoxesStayInsideThePlot)
{
    TGraphControl g(nullptr, Atm());
    g.PrepareForPrint(true, Qt::BDiagPattern, QDateTime());
    g.AddPoint(3, "", 6, 200, 5, 0);
    g.AddPoint(3, "Пл. 0,4#0", 6, 200, 5, 0.01);
    // One point each half minute: the mode changes at minute 10, and at minute 15 the pressure
    // rises to 7.95, just under the axis top of 8.
    for (int s = 60; s <= 20 * 60; s += 30)
        g.AddPoint(s < 600 ? 3 : 5, "", 6, 200, s < 900 ? 5 : 7.95, s / 60.0);
    g.AddPoint(5, "Максимум", 6, 200, 7.95, 20.5);
    g.Flush();
    ASSERT_FALSE(g.ToImage().isNull());
    const QRectF plot = g.Chart()->plotArea();
    const std::vector<TDrawnLabel>& d = g.DrawnLabels();
    // At least the two given texts and the economy label for the change to mode 5.
    ASSERT_GE(d.size(), 3u);
    for (const TDrawnLabel& label : d) {
        if (label.Text.isEmpty())
            continue;  // a picture mark
        // The whole box has to lie within the plot, not just its anchor point.
        EXPECT_TRUE(plot.contains(label.Box)) << label.Text.toStdString() << " box " << label.Box.left() << ","
                                              << label.Box.top() << " plot " << plot.left() << "," << plot.top();
    }
}

TEST(GraphControl, MarksNeedTheirPicturesAndTheTapSetting)
{
    TMarkFolder folder;
    TGraphSettings hideTaps = Atm();
    hideTaps.ShowKran = false;
    struct TCase {
        QString Folder;
        TGraphSettings Settings;
        int Drawn;
    };
    // Marks 21, 24 and 27 are fed in each case. Hiding taps removes 24, and a folder without
    // pictures removes all three.
    const TCase cases[] = {
        {folder.Path(), Atm(), 3},
        {folder.Path(), hideTaps, 2},     // 24 is a tap mark
        {"/nonexistent", Atm(), 0},       // no pictures: no marks, no failure
    };
    for (const TCase& c : cases) {
        TGraphControl g(nullptr, c.Settings, c.Folder);
        g.resize(1000, 300);
        g.show();
        g.AddPressure(3, "", 5, 0);
        g.AddPressure(3, "", 5, 1);
        g.AddPressure(21, "", 5, 1.001);
        g.AddPressure(24, "", 5, 1.002);
        g.AddPressure(3, "", 5, 5);
        g.AddPressure(27, "", 5, 5.001);
        g.ToImage();
        EXPECT_EQ(int(g.DrawnLabels().size()), c.Drawn);
        if (c.Drawn == 3) {
            const auto& d = g.DrawnLabels();
            // The box has the size of the picture. Marks 21 and 24 are 0.001 minute apart and get
            // stacked; 27 comes four minutes later and stays in the top row.
            EXPECT_EQ(d[0].Box.size(), QSizeF(20, 12));
            EXPECT_GT(d[1].Box.top(), d[0].Box.top());  // stacked under the first
            EXPECT_DOUBLE_EQ(d[2].Box.top(), d[0].Box.top());
        }
    }
}

TEST(GraphControl, PagingButtonsFollowTheWindow)
{
    TGraphControl g(nullptr, Atm());
    // 960 pixels at 60 to a minute show 16 minutes; the other 42 are not available to them.
    g.resize(960 + 42, 300);
    g.show();
    EXPECT_EQ(g.Window().Visible, 16);
    EXPECT_FALSE(Button(g, "sbRightAll")->isEnabled());
    for (int s = 0; s <= 30 * 60; s += 10)
        g.AddPressure(3, "", 5, s / 60.0);
    EXPECT_EQ(g.Window().Last, 30);
    EXPECT_EQ(g.Window().AxisMax, 31);  // the newest minute is at the right edge
    // The axis ends one minute after the last whole minute, 30 + 1 = 31, and the window starts 16
    // earlier, at 15.
    EXPECT_EQ(g.Window().First, 15);
    EXPECT_TRUE(Button(g, "sbLeftAll")->isEnabled());
    Button(g, "sbLeftAll")->click();
    EXPECT_EQ(g.Window().First, 0);
    EXPECT_FALSE(Button(g, "sbLeftOne")->isEnabled());
    Button(g, "sbRightOne")->click();
    EXPECT_EQ(g.Window().First, 1);
    Button(g, "sbRightAll")->click();
    EXPECT_EQ(g.Window().First, 15);
    EXPECT_EQ(g.Window().AxisMax, 31);
    // Paged back, a new point moves the window on by a single minute.
    Button(g, "sbLeftAll")->click();
    // Minute 30.95 still belongs to minute 30. The window goes from 0 to 1 and does not jump to
    // the newest data at 15.
    g.AddPressure(3, "", 5, 30.95);
    EXPECT_EQ(g.Window().First, 1);
}

TEST(GraphControl, MousePanningSnapsToWholeMinutes)
{
    TGraphControl g(nullptr, Atm());
    g.resize(600 + 42, 300);
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    for (int m = 0; m <= 40; ++m)
        g.AddPressure(3, "", 5, m);
    const int first = g.Window().First;
    QWidget* viewport = g.Chart()->scene()->views().first()->viewport();
    const double minutePixels = g.Chart()->plotArea().width() / g.Window().Visible;
    const QPoint down(300, 150);
    // Dragging to the right brings earlier minutes into view. The distance is 2.7 minutes in
    // pixels, rounded to a whole pixel.
    const QPoint up(300 + int(std::lround(minutePixels * 2.7)), 150);
    QTest::mousePress(viewport, Qt::LeftButton, {}, down);
    // Built by hand so that the left button is reported as held during the move, as in a real
    // drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(up), QPointF(viewport->mapToGlobal(up)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, up);
    EXPECT_EQ(g.Window().First, first - 3);  // 2.7 minutes back rounds to 3
    EXPECT_DOUBLE_EQ(g.Window().AxisMin, first - 3);
    // Dragging the other way cannot go past the newest minute.
    QTest::mousePress(viewport, Qt::LeftButton, {}, up);
    // From about x = 462 to 0 is some 7.7 minutes forward, while the window is just 3 short of its
    // end, so the drag asks for more than there is.
    QMouseEvent away(QEvent::MouseMove, QPointF(0, 150), QPointF(viewport->mapToGlobal(QPoint(0, 150))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &away);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(0, 150));
    EXPECT_LE(g.Window().AxisMax, g.Window().Last + 1);
}

TEST(GraphControl, HintOfThePointUnderTheCursor)
{
    // Units 0, 1 and 2 print as атм., МПа and bar, and the unknown unit 9 leaves the number bare.
    // Code 22 has no operation name, so its hint has no first line.
    EXPECT_EQ(GraphHintText(5, 0.43, 1), "Торможение\r\nДавление: 0,43 МПа");
    EXPECT_EQ(GraphHintText(3, 5, 0), "Зарядка\r\nДавление: 5,00 атм.");
    EXPECT_EQ(GraphHintText(22, 5, 2), "Давление: 5,00 bar");
    EXPECT_EQ(GraphHintText(5, 5, 9), "Торможение\r\nДавление: 5,00");

    TGraphControl g(nullptr, Atm());
    g.resize(600 + 42, 300);
    g.show();
    for (int s = 0; s <= 120; ++s)
        g.AddPressure(s < 60 ? 3 : 5, "", s < 60 ? 5 : 4.3, s / 60.0);
    g.Flush();
    QChartView* view = qobject_cast<QChartView*>(g.Chart()->scene()->views().first());
    // Minute 1.5 is second 90, in mode 5 at 4.3. Height 2 lies in the area under the curve and
    // gives a hint; 7.5 lies above it and gives none. ToPixel returns scene coordinates, so they
    // are mapped to the view first.
    const QPointF inside = view->mapFromScene(g.ToPixel(1.5, 2));
    EXPECT_EQ(g.HintAt(inside), "Торможение\r\nДавление: 4,30 атм.");
    const QPointF above = view->mapFromScene(g.ToPixel(1.5, 7.5));
    EXPECT_EQ(g.HintAt(above), "");
    EXPECT_EQ(g.HintAt(QPointF(-5, -5)), "");
}

TEST(GraphControl, PreviewFootersAndCaption)
{
    TGraphControl g(nullptr, TGraphSettings{});
    EXPECT_EQ(g.Footer(), "");  // hidden outside previews
    g.MakePreview("   1  ");
    EXPECT_EQ(g.Caption(), "   1  ");
    EXPECT_EQ(g.Chart()->title(), "   1  ");
    EXPECT_EQ(g.Footer(), "Операция: ");
    EXPECT_EQ(g.SubFooter(), "Давление: 0,00 МПа");
    g.AddPressure(5, "", 4.3, 0.1);
    EXPECT_EQ(g.Footer(), "Операция: Торможение");
    // 4.3 atmospheres are shown as 0,43 in the default unit.
    EXPECT_EQ(g.SubFooter(), "Давление: 0,43 МПа");
    g.SetTrackNumber(7);
    g.SetCaption("Путь 7");
    EXPECT_EQ(g.Footer(), "Операция: Состав предъявлен");

    bool clicked = false;
    QObject::connect(&g, &TGraphControl::Clicked, [&] { clicked = true; });
    g.resize(300, 155);
    g.show();
    QWidget* viewport = g.Chart()->scene()->views().first()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(clicked);

    TGraphControl atm(nullptr, Atm());
    atm.MakePreview("2");
    atm.Clear();
    // The cleared footer in atmospheres has one decimal, where the MPa one above has two.
    EXPECT_EQ(atm.SubFooter(), "Давление: 0,0 Атм");
}

TEST(GraphControl, HoldDrawingKeepsPointsUntilReleased)
{
    TGraphControl g(nullptr, Atm());
    g.HoldDrawing(true);
    g.AddPoint(3, "", 5, 100, 5, 0);
    g.AddPoint(5, "", 5, 100, 4, 1);
    g.Flush();
    // Holding stops the drawing, not the collecting: both points are stored, but Flush builds no
    // runs. After the release there are two, because the codes 3 and 5 have different colours.
    EXPECT_EQ(g.PressureRuns(), 0);
    EXPECT_EQ(g.PressurePoints().size(), 2u);
    g.HoldDrawing(false);
    g.Flush();
    EXPECT_EQ(g.PressureRuns(), 2);
    g.HoldDrawing(true);
    g.resize(500, 200);
    g.show();  // a resize resumes drawing
    EXPECT_FALSE(g.Holding());
}

TEST(GraphControl, PrintFrameAxisAndRendering)
{
    TGraphControl g(nullptr, Atm());
    g.PrepareForPrint(true, Qt::BDiagPattern, QDateTime());
    EXPECT_EQ(g.Chart()->size(), QSizeF(1000, 221));
    for (int s = 0; s <= 40 * 60; s += 5)
        g.AddPoint(s < 1200 ? 3 : 6, "", 6, 200, 5, s / 60.0);
    g.Flush();
    // The print shows the whole recording, from minute 0 to 40 + 1 = 41, where a window on screen
    // shows what its width allows.
    EXPECT_EQ(g.Window().Visible, 41);
    EXPECT_DOUBLE_EQ(g.Window().AxisMax, 41);
    auto* axis = qobject_cast<QValueAxis*>(g.Chart()->axes(Qt::Horizontal).first());
    EXPECT_DOUBLE_EQ(axis->tickInterval(), 3);  // 40 div 15 + 1
    // Two minor ticks divide each step of 3 into single minutes.
    EXPECT_EQ(axis->minorTickCount(), 2);

    QImage image(1000, 221, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    g.Render(&painter, QRectF(image.rect()));
    // Ends the drawing before the image's pixels are read.
    painter.end();
    int coloured = 0;
    // Looks at 200 pixels along one row. The hatching leaves white gaps, so a modest number of
    // strongly coloured ones is enough; black, white and grey have no saturation and do not count.
    for (int x = 0; x < image.width(); x += 5) {
        const QColor c(image.pixel(x, 150));
        coloured += c.saturation() > 100 ? 1 : 0;
    }
    EXPECT_GT(coloured, 20);  // the hatched area is there
    ASSERT_FALSE(g.DrawnLabels().empty());  // the economy labels
    const QRectF onScreen = g.DrawnLabels()[0].Box;

    // The print module draws the strip rotated onto a PDF page.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("strip.pdf");
    {
        // The braces end the painter and then the writer, which completes the file before its size
        // is checked.
        QPdfWriter writer(pdf);
        QPainter onPaper(&writer);
        const QRectF page = onPaper.viewport();
        // Moving to the right edge and turning by 90 degrees makes the strip's x run down the page
        // and its y run to the left. Its width is therefore the page height, and 4.51 is close to
        // the strip's own 1000 / 221.
        onPaper.translate(page.width(), 0);
        onPaper.rotate(90);
        g.Render(&onPaper, QRectF(0, 0, page.height(), page.height() / 4.51));
    }
    EXPECT_GT(QFileInfo(pdf).size(), 2000);
    // Labels keep their size in chart pixels whatever the device's resolution.
    ASSERT_FALSE(g.DrawnLabels().empty());
    EXPECT_NEAR(g.DrawnLabels()[0].Box.width(), onScreen.width(), 1);
    EXPECT_NEAR(g.DrawnLabels()[0].Box.height(), onScreen.height(), 1);

    TGraphControl clock(nullptr, Atm());
    // A valid start time gives a clock axis; the empty one passed above kept the axis of minutes.
    clock.PrepareForPrint(false, Qt::SolidPattern, QDateTime(QDate(2026, 12, 16), QTime(8, 30)));
    clock.AddPoint(3, "", 6, 200, 5, 0);
    clock.AddPoint(3, "", 6, 200, 5, 20);
    clock.Flush();
    EXPECT_TRUE(clock.Chart()->axes(Qt::Horizontal).first()->inherits("QDateTimeAxis"));
    EXPECT_FALSE(clock.ToImage().isNull());
}

// A print with a start time swaps the minutes axis for a clock axis and
// Clear swaps them back; whichever axis is put aside must still die with
// the chart.
TEST(GraphControl, AxesPutAsideDieWithTheChart)
{
    // A QPointer becomes null when its object is deleted, so both can be checked after the inner
    // braces have destroyed the control and its chart.
    QPointer<QAbstractAxis> minutes;
    QPointer<QAbstractAxis> clockAxis;
    {
        TGraphControl g(nullptr, Atm());
        minutes = g.Chart()->axes(Qt::Horizontal).first();
        g.PrepareForPrint(false, Qt::SolidPattern, QDateTime(QDate(2026, 12, 16), QTime(8, 30)));
        ASSERT_EQ(g.Chart()->axes(Qt::Horizontal).size(), 1);
        clockAxis = g.Chart()->axes(Qt::Horizontal).first();
        ASSERT_NE(clockAxis, minutes);
        g.Clear();
        ASSERT_EQ(g.Chart()->axes(Qt::Horizontal).size(), 1);
        EXPECT_EQ(g.Chart()->axes(Qt::Horizontal).first(), minutes);
        g.PrepareForPrint(false, Qt::SolidPattern, QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
        ASSERT_EQ(g.Chart()->axes(Qt::Horizontal).size(), 1);
        // The second print brings back the same clock axis object, just as Clear brought back the
        // same minutes axis.
        EXPECT_EQ(g.Chart()->axes(Qt::Horizontal).first(), clockAxis);
    }
    EXPECT_TRUE(minutes.isNull());
    EXPECT_TRUE(clockAxis.isNull());
}

TEST(GraphControl, OnlyTheWindowReachesTheChartComponent)
{
    TGraphControl g(nullptr, Atm());
    g.resize(600 + 42, 300);
    g.show();
    // One point a second over two hours makes 7201 points; the first minute is in mode 5 and the
    // rest in mode 3.
    for (int s = 0; s <= 120 * 60; ++s)
        g.AddPoint(s < 60 ? 5 : 3, "", 7, 300, s < 60 ? 4 : 5, s / 60.0);
    g.Flush();
    EXPECT_EQ(g.PressurePoints().size(), 7201u);
    EXPECT_LT(g.PressureChartPoints(), 2000);  // about 10 minutes and the margins
    EXPECT_EQ(g.PressureRuns(), 1);            // only the charging run is near
    // Paged to the start, the braking at minute 0 is drawn in blue.
    g.findChild<QToolButton*>("sbLeftAll")->click();
    g.Flush();
    // The window now starts at minute 0, so the run of mode 5 and the start of mode 3 are both
    // near.
    EXPECT_EQ(g.PressureRuns(), 2);
    const QImage image = g.ToImage();
    // Height 2 is well under both curves, at 4 and 5, so the pixels come from the filled areas and
    // not from a line.
    const QPointF inside = g.ToPixel(0.5, 2);
    EXPECT_EQ(QColor(image.pixel(inside.toPoint())), QColor(0, 0, 255));
    const QPointF later = g.ToPixel(5, 2);
    EXPECT_EQ(QColor(image.pixel(later.toPoint())), QColor(0, 128, 0));
    // Live points at the far end are still kept, and come back at the end.
    g.AddPoint(3, "", 7, 300, 5, 121);
    g.findChild<QToolButton*>("sbRightAll")->click();
    g.Flush();
    EXPECT_LT(g.PressureChartPoints(), 2000);
    // Ten minutes at a point a second are about 600, so more than 500 shows that the end of the
    // recording was passed to the chart again.
    EXPECT_GT(g.PressureChartPoints(), 500);
}
