// Drawing prepared pages with QPainter. Every object is clipped to its own
// rectangle, so no text, however long, spills onto its neighbours.
#include "reports/Render.h"

#include <QFont>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPaintDevice>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>

#include "reports/Report.h"

namespace reports {

namespace {

// Space kept between a memo's edge and its text, on all four sides.
constexpr double kPaddingMm = 0.5;

// fromRgba keeps the alpha part; building the colour directly from the number would make it
// opaque.
QColor ToColor(TColor color) { return QColor::fromRgba(color); }

// ExactMatch keeps the template's own size, where the default matching could replace it with a
// standard format close to it.
QPageSize PageSizeOf(const TPreparedPage& page)
{
    return QPageSize(QSizeF(page.Width, page.Height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

Qt::Alignment AlignmentOf(const TObject& object)
{
    Qt::Alignment alignment = object.HAlign == THAlign::Center  ? Qt::AlignHCenter
                              : object.HAlign == THAlign::Right ? Qt::AlignRight
                                                                : Qt::AlignLeft;
    alignment |= object.VAlign == TVAlign::Center   ? Qt::AlignVCenter
                 : object.VAlign == TVAlign::Bottom ? Qt::AlignBottom
                                                    : Qt::AlignTop;
    return alignment;
}

// Draws the objects of one page, turning their millimetres into device dots. It keeps a reference
// to the painter, which must already be active because the resolution is read from its device.
class TPageRenderer {
public:
    TPageRenderer(QPainter& painter) : painter_(painter)
    {
        const QPaintDevice* device = painter.device();
        // At 600 dpi a millimetre is about 23.6 dots, so a page 210 mm wide spans about 4961. The
        // axes are kept apart as their resolutions may differ.
        dotsX_ = device->logicalDpiX() / 25.4;
        dotsY_ = device->logicalDpiY() / 25.4;
    }

    // The order gives the layers: fill first, then text or picture, and the frame last so that
    // nothing inside covers it. A line has none of these and is drawn on its own.
    void Draw(const TPlaced& item, const std::string& text)
    {
        const TObject& object = item.Object;
        if (object.Kind == TObjectKind::Line) {
            DrawLine(object);
            return;
        }
        const QRectF rect = Rect(object);
        if (object.Fill != kNoColor)
            painter_.fillRect(rect, ToColor(object.Fill));
        if (object.Kind == TObjectKind::Memo)
            DrawText(object, rect, text);
        // Both the pointer and the function behind it can be empty; the picture then shows only
        // its fill and frame.
        if (object.Kind == TObjectKind::Picture && item.Picture && *item.Picture) {
            // The drawing gets the page's own painter, so whatever it changes in transform, pen or
            // clip is undone before the frame is drawn.
            painter_.save();
            painter_.setClipRect(rect, Qt::IntersectClip);
            (*item.Picture)(painter_, rect);
            painter_.restore();
        }
        DrawFrame(object, rect);
    }

private:
    QRectF Rect(const TObject& object) const
    {
        return QRectF(object.X * dotsX_, object.Y * dotsY_, object.W * dotsX_, object.H * dotsY_);
    }

    QPen Pen(double widthMm, TColor color) const
    {
        QPen pen(ToColor(color));
        // At least one dot wide, so that thin lines stay visible at low resolution: 0.1 mm at 96
        // dpi would be 0.38 of a dot.
        pen.setWidthF(std::max(widthMm * dotsX_, 1.0));
        // Square caps run past the end points by half the width and so close the corners where two
        // sides of a frame meet.
        pen.setCapStyle(Qt::SquareCap);
        return pen;
    }

    void DrawLine(const TObject& object)
    {
        painter_.setPen(Pen(object.FrameWidth, object.FrameColor));
        // W and H are offsets to the far end here: with W at 0 the line is vertical.
        painter_.drawLine(QPointF(object.X * dotsX_, object.Y * dotsY_),
                          QPointF((object.X + object.W) * dotsX_, (object.Y + object.H) * dotsY_));
    }

    void DrawFrame(const TObject& object, const QRectF& rect)
    {
        // The width is tested here because Pen would raise a zero width to one dot and draw a
        // frame nobody asked for.
        if (object.Frame == 0 || object.FrameWidth <= 0)
            return;
        painter_.setPen(Pen(object.FrameWidth, object.FrameColor));
        if (object.Frame & kFrameLeft)
            painter_.drawLine(rect.topLeft(), rect.bottomLeft());
        if (object.Frame & kFrameTop)
            painter_.drawLine(rect.topLeft(), rect.topRight());
        if (object.Frame & kFrameRight)
            painter_.drawLine(rect.topRight(), rect.bottomRight());
        if (object.Frame & kFrameBottom)
            painter_.drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    void DrawText(const TObject& object, const QRectF& rect, const std::string& text)
    {
        if (text.empty())
            return;
        painter_.save();
        // Set before the turn below, while the rectangle is still in page coordinates.
        // Intersecting keeps any clip the caller has already set.
        painter_.setClipRect(rect, Qt::IntersectClip);
        QFont font(QString::fromStdString(object.Font.Family));
        // Given in points, which Qt scales by the device's resolution, so the text keeps its size
        // on paper, in PDF and in images.
        font.setPointSizeF(object.Font.Size);
        font.setBold(object.Font.Bold);
        font.setItalic(object.Font.Italic);
        painter_.setFont(font);
        painter_.setPen(ToColor(object.TextColor));
        QRectF area(QPointF(0, 0), rect.size());
        painter_.translate(rect.topLeft());
        // Only 90 is handled; any other angle is drawn as level text.
        if (object.Rotation == 90) {
            // Reads bottom to top: the text's baseline runs up the page.
            painter_.translate(0, rect.height());
            painter_.rotate(-90);
            area = QRectF(0, 0, rect.height(), rect.width());
        }
        const double padX = kPaddingMm * dotsX_;
        const double padY = kPaddingMm * dotsY_;
        // Applied after the turn, so the padding holds for the area as the text sees it.
        area.adjust(padX, padY, -padX, -padY);
        DrawLines(object, area, QString::fromStdString(text));
        painter_.restore();
    }

    // Lays the text out in lines and draws only the lines that fit whole:
    // a text too long for its memo is cut at a line, never mid-letter.
    void DrawLines(const TObject& object, const QRectF& area, const QString& text)
    {
        // The layout only knows horizontal alignment; the vertical one is applied below through
        // the top offset.
        QTextOption option(AlignmentOf(object) & Qt::AlignHorizontal_Mask);
        option.setWrapMode(object.Wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
        // QTextLayout does not break at a newline character, only at a line separator. Passing the
        // device makes it measure with the resolution it will be drawn at.
        QTextLayout layout(QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator), painter_.font(),
                           painter_.device());
        layout.setTextOption(option);
        layout.beginLayout();
        double height = 0;
        int fitted = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width comes first, as it decides how much text the line takes and so how high it
            // is.
            line.setLineWidth(area.width());
            // The first line is kept even when it is too high, and the clip then cuts it. The
            // small allowance stops rounding from dropping a line that just fits: in an area 10
            // high, lines of 4 end at 4 and 8, and the third, at 12, is left out.
            if (fitted > 0 && height + line.height() > area.height() + 0.01)
                break;  // this line and the rest do not fit
            line.setPosition(QPointF(0, height));
            height += line.height();
            ++fitted;
        }
        layout.endLayout();
        double top = area.top();
        // For an area of 100 and text of 40, centring moves the text down by 30 and bottom
        // alignment by 60. The lower bound of zero keeps an oversized first line from starting
        // above the area.
        if (object.VAlign == TVAlign::Center)
            top += std::max(0.0, (area.height() - height) / 2);
        else if (object.VAlign == TVAlign::Bottom)
            top += std::max(0.0, area.height() - height);
        // Counts only the fitted lines: the one that ended the loop is also part of the layout but
        // has no place.
        for (int i = 0; i < fitted; ++i)
            layout.lineAt(i).draw(&painter_, QPointF(area.left(), top));
    }

    QPainter& painter_;
    double dotsX_ = 1;
    double dotsY_ = 1;
};

}  // namespace

// Draws one page on a painter that is already active and leaves its state as it found it. An index
// outside the document throws std::out_of_range. Items are drawn in list order, so later ones
// cover earlier ones.
void RenderPage(QPainter& painter, const TPreparedDocument& document, int index)
{
    const TPreparedPage& page = document.Pages().at(static_cast<std::size_t>(index));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    TPageRenderer renderer(painter);
    for (const TPlaced& item : page.Items)
        renderer.Draw(item, item.Object.Kind == TObjectKind::Memo ? document.TextOf(item, index) : std::string());
    painter.restore();
}

bool PrintDocument(const TPreparedDocument& document, QPrinter& printer, std::string& error)
{
    if (document.PageCount() == 0) {
        error = "В отчете нет страниц";
        return false;
    }
    // Page setup has to come before the painter begins, as the first sheet is opened at that
    // moment.
    printer.setFullPage(true);
    printer.setPageSize(PageSizeOf(document.Pages().front()));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "Не удается начать печать";
        return false;
    }
    for (int index = 0; index < document.PageCount(); ++index) {
        if (index > 0) {
            // A new size counts from the next page on, so it is set before newPage. This lets
            // pages of different sizes share one job.
            printer.setPageSize(PageSizeOf(document.Pages()[static_cast<std::size_t>(index)]));
            printer.newPage();
        }
        RenderPage(painter, document, index);
    }
    return painter.end();
}

// Writes through QSaveFile, which collects the output in a temporary file and puts it in place
// only on commit. A failure on the way therefore leaves an existing file of that name untouched.
bool WritePdf(const TPreparedDocument& document, const std::string& path, std::string& error)
{
    if (document.PageCount() == 0) {
        error = "В отчете нет страниц";
        return false;
    }
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        error = "Не удается создать файл " + path + ": " + file.errorString().toStdString();
        return false;
    }
    {
        // The inner block ends the writer's life before the commit, so that it no longer uses the
        // file when that is put in place.
        QPdfWriter writer(&file);
        writer.setResolution(600);
        writer.setCreator(QStringLiteral("ОВИТ"));
        writer.setPageSize(PageSizeOf(document.Pages().front()));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        QPainter painter;
        if (!painter.begin(&writer)) {
            // Marks the output as not to be kept, so the half-made file is dropped on return.
            file.cancelWriting();
            error = "Не удается записать PDF в файл " + path;
            return false;
        }
        for (int index = 0; index < document.PageCount(); ++index) {
            if (index > 0) {
                writer.setPageSize(PageSizeOf(document.Pages()[static_cast<std::size_t>(index)]));
                writer.newPage();
            }
            RenderPage(painter, document, index);
        }
        painter.end();
    }
    if (!file.commit()) {
        error = "Не удается записать файл " + path + ": " + file.errorString().toStdString();
        return false;
    }
    return true;
}

// Renders a page as a picture at the given resolution. At 96 dpi a page of 210 by 297 mm becomes
// 794 by 1123 pixels.
QImage RenderPageImage(const TPreparedDocument& document, int index, int dpi)
{
    const TPreparedPage& page = document.Pages().at(static_cast<std::size_t>(index));
    const double dotsPerMm = dpi / 25.4;
    QImage image(qRound(page.Width * dotsPerMm), qRound(page.Height * dotsPerMm), QImage::Format_RGB32);
    // The renderer takes its scale from the image's resolution; without these two lines it would
    // use the default one and the drawing would not match the pixel size.
    image.setDotsPerMeterX(qRound(dotsPerMm * 1000));
    image.setDotsPerMeterY(qRound(dotsPerMm * 1000));
    // A new QImage has undefined contents, so the paper has to be painted before anything else.
    image.fill(Qt::white);
    QPainter painter(&image);
    RenderPage(painter, document, index);
    return image;
}

// Writes one file per page, numbered from 1: the prefix "out" gives "out-1.png", "out-2.png". The
// list must come in empty, because on failure each file named in it is deleted. A document without
// pages succeeds and writes nothing.
bool WritePngPages(const TPreparedDocument& document, const std::string& prefix, int dpi,
                   std::vector<std::string>& written, std::string& error)
{
    for (int index = 0; index < document.PageCount(); ++index) {
        const std::string path = prefix + "-" + std::to_string(index + 1) + ".png";
        if (!RenderPageImage(document, index, dpi).save(QString::fromStdString(path), "PNG")) {
            error = "Не удается записать файл " + path;
            // Half a report would pass for the whole one: take back its pages.
            for (const std::string& page : written)
                QFile::remove(QString::fromStdString(page));
            written.clear();
            return false;
        }
        // Added only after a successful save, so the list names finished files.
        written.push_back(path);
    }
    return true;
}

}  // namespace reports
