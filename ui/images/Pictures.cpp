/*
 * Paints a fixed set of small bitmaps in code and returns them paired with their file names. Each
 * picture function starts from Blank, draws with its own QPainter and returns the finished QImage;
 * they share no state, so their order is free. AllPictures calls them and assigns the names. Some
 * pictures carry text, and fonts need a live QGuiApplication, so the caller must construct one
 * first.
 */
#include "Pictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace images {

namespace {

QImage Blank(int w, int h, const QColor& background = Qt::white)
{
    // A new QImage holds uninitialised pixels; the fill gives antialiased edges a defined colour
    // to blend with.
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(background);
    return image;
}

QFont Bold(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    return font;
}

// A mark: a rounded badge with a short text. The top-left pixel stays white,
// the colour the chart makes transparent.
QImage Mark(const QColor& fill, const QString& text, const QColor& ink = Qt::white)
{
    QImage image = Blank(33, 20);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(fill.darker(160), 1.2));
    p.setBrush(fill);
    // With the 1.2 pen the outline begins near 0.9, and the corner radius of 4 keeps it off pixel
    // (0, 0).
    p.drawRoundedRect(QRectF(1.5, 1.5, 30, 17), 4, 4);
    p.setFont(Bold(11));
    p.setPen(ink);
    p.drawText(QRectF(1, 1, 31, 18), Qt::AlignCenter, text);
    return image;
}

QImage Battery(int level)
{
    QImage image = Blank(36, 16);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 13), 2, 2);
    p.fillRect(QRectF(31, 5, 3, 6), QColor(60, 60, 60));
    // Levels 0 and 1 both select red, but at 0 the loop draws no bar and the case stays empty.
    const QColor color = level >= 3 ? QColor(0, 160, 0) : level == 2 ? QColor(230, 170, 0)
                                                                     : QColor(210, 0, 0);
    // Bars are 5.2 apart and 4.2 wide, so the fifth spans 24.8 to 29 and fits the outline, which
    // ends at 30.5; a sixth would run over the terminal.
    for (int i = 0; i < level; ++i)
        p.fillRect(QRectF(4 + i * 5.2, 4, 4.2, 8), color);
    return image;
}

QImage Segment(const QColor& color)
{
    QImage image = Blank(28, 9, QColor(240, 240, 240));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 9);
    g.setColorAt(0, color.lighter(150));
    g.setColorAt(0.5, color);
    g.setColorAt(1, color.darker(140));
    p.setPen(QPen(color.darker(170), 1));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(1.5, 1.5, 25, 6), 2, 2);
    return image;
}

// Draws on the caller's painter and leaves its pen and brush changed, so the caller must set its
// own again afterwards.
void Wagon(QPainter& p, double x, double y, double w, double h)
{
    p.setBrush(QColor(70, 90, 120));
    p.setPen(QPen(QColor(30, 40, 60), 2));
    p.drawRoundedRect(QRectF(x, y, w, h), 6, 6);
    p.setBrush(QColor(200, 215, 230));
    // A window is drawn only if it ends before the right edge: width 180 gives four, width 120
    // two, since the third would end exactly on the edge.
    for (double wx = x + 14; wx + 26 < x + w; wx += 40)
        p.drawRect(QRectF(wx, y + 12, 26, 20));
    p.setBrush(QColor(40, 40, 40));
    // Two bogies on a long wagon, one wheel pair at each end of a short one.
    const std::vector<double> wheels = w > 150 ? std::vector<double>{x + 28, x + 58, x + w - 58, x + w - 28}
                                               : std::vector<double>{x + 28, x + w - 28};
    for (double cx : wheels)
        p.drawEllipse(QPointF(cx, y + h + 10), 11, 11);
}

// A station scene: rails running into the distance, a train and a gauge.
QImage Background(bool mirrored)
{
    QImage image = Blank(480, 360);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps x to 480 - x for everything drawn after it, so the gauge centre moves from 400 to 80.
    if (mirrored) {
        p.translate(480, 0);
        p.scale(-1, 1);
    }
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(120, 160, 210));
    sky.setColorAt(1, QColor(230, 240, 250));
    p.fillRect(QRectF(0, 0, 480, 200), sky);
    p.fillRect(QRectF(0, 200, 480, 160), QColor(150, 140, 120));
    p.setPen(QPen(QColor(60, 50, 40), 3));
    for (int i = 0; i < 14; ++i) {  // sleepers
        const double t = i / 13.0;
        // Squaring t crowds the sleepers near the horizon: y runs from 205 to 355 while the
        // half-width grows from 30 to 230.
        const double y = 205 + 150 * t * t;
        const double half = 30 + 200 * t * t;
        p.drawLine(QPointF(300 - half, y), QPointF(300 + half, y));
    }
    p.setPen(QPen(QColor(90, 90, 100), 5));
    p.drawLine(QPointF(285, 200), QPointF(60, 360));
    p.drawLine(QPointF(315, 200), QPointF(540, 360));
    // Both wagons have y + h = 180, which puts their wheels on one level.
    Wagon(p, 20, 120, 180, 60);
    Wagon(p, 210, 130, 120, 50);
    // A brake-pipe gauge.
    const QPointF c(400, 80);
    p.setPen(QPen(QColor(40, 40, 40), 4));
    p.setBrush(Qt::white);
    p.drawEllipse(c, 55, 55);
    p.setPen(QPen(QColor(40, 40, 40), 2));
    for (int i = 0; i <= 10; ++i) {
        // The ticks sweep from 225 degrees down to -45 in steps of 27; the sine is negated because
        // y grows downwards.
        const double a = (225 - i * 27) * M_PI / 180;
        p.drawLine(c + QPointF(45 * std::cos(a), -45 * std::sin(a)),
                   c + QPointF(52 * std::cos(a), -52 * std::sin(a)));
    }
    p.setPen(QPen(QColor(200, 0, 0), 4));
    // Tick 5 lies at 90 degrees, so the needle points straight up, mirrored or not.
    const double needle = (225 - 5 * 27) * M_PI / 180;
    p.drawLine(c, c + QPointF(40 * std::cos(needle), -40 * std::sin(needle)));
    return image;
}

QImage Logo()
{
    QImage image = Blank(110, 110);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(45, 40), 60);
    g.setColorAt(0, QColor(90, 150, 230));
    g.setColorAt(1, QColor(10, 50, 120));
    p.setBrush(g);
    p.setPen(QPen(QColor(10, 30, 80), 3));
    p.drawEllipse(QRectF(5, 5, 100, 100));
    p.setFont(Bold(24));
    p.setPen(Qt::white);
    p.drawText(QRectF(5, 5, 100, 100), Qt::AlignCenter, QStringLiteral("ВОКТ"));
    return image;
}

}  // namespace

std::vector<TPicture> AllPictures()
{
    std::vector<TPicture> all = {
        // Marks of the diagnostic findings, codes 21..27 in order.
        {"arrow.bmp", Mark(QColor(230, 120, 0), QStringLiteral("ЗМ"))},
        {"feeling.bmp", Mark(QColor(200, 0, 0), QStringLiteral("ЧТ"))},
        {"furlough.bmp", Mark(QColor(0, 140, 0), QStringLiteral("О"))},
        {"kran_chet.bmp", Mark(QColor(110, 60, 160), QStringLiteral("КК"))},
        {"kran_nechet.bmp", Mark(QColor(160, 60, 130), QStringLiteral("КК"))},
        {"leak.bmp", Mark(QColor(0, 90, 200), QStringLiteral("УТ"))},
        {"slow.bmp", Mark(QColor(255, 220, 0), QStringLiteral("ЗО"), Qt::black)},
        {"b_range_blue.bmp", Segment(QColor(30, 90, 230))},
        {"b_range_gray.bmp", Segment(QColor(160, 160, 160))},
        {"b_range_green.bmp", Segment(QColor(0, 170, 0))},
        {"b_range_red.bmp", Segment(QColor(220, 0, 0))},
        {"JourBack2.bmp", Background(false)},
        {"ChetBack.bmp", Background(false)},
        {"NeChetBack.bmp", Background(true)},
        {"logo.bmp", Logo()},
    };
    // The level is both the number in the file name and the count of bars, from 0 to 5.
    for (int level = 0; level <= 5; ++level)
        all.push_back({QStringLiteral("battery%1.bmp").arg(level), Battery(level)});
    return all;
}

}  // namespace images
