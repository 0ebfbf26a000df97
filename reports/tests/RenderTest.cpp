/*
 * Renders small templates to PDF, PNG, an in-memory image and the print preview, then checks the
 * finished output. A test builds a template with OnePage, turns it into a prepared document and
 * hands that to a writer; the result is read back with pdftotext and pdfinfo or measured dot by
 * dot with InkBox. Expected positions include the 10 mm page margin, so a memo at 20 is looked for
 * at 30. The preview test shows widgets and needs a running QApplication.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>

#include <filesystem>
#include <string>

#include "testutil/TempDir.h"
#include "reports/Preview.h"
#include "reports/Render.h"
#include "reports/Report.h"

using namespace reports;

namespace {

constexpr int kDpi = 72;  // 72 dpi: one millimetre is about 2.83 dots

// A tool that cannot start, runs past 30 seconds or exits with a nonzero code yields a marker such
// as "<pdftotext failed>". The search for the expected words then misses and the failing check
// prints the marker.
std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "<" + program.toStdString() + " failed>";
    return process.readAllStandardOutput().toStdString();
}

// A page with a framed memo per value, a rotated memo and a picture view.
TTemplate OnePage(const std::string& bodyText, bool rotated = false)
{
    TTemplate report;
    report.File = "test.xml";
    TPage page;
    TBand band;
    band.Kind = TBandKind::Title;
    band.Height = 250;
    TObject memo;
    memo.Name = "Body";
    memo.X = 20;
    memo.Y = 20;
    memo.W = 60;
    memo.H = 30;
    memo.Frame = kFrameAll;
    memo.Rotation = rotated ? 90 : 0;
    memo.Text = bodyText;
    band.Objects.push_back(memo);
    page.Bands.push_back(band);
    report.Pages.push_back(page);
    return report;
}

// The report object is gone on return, so tests draw from the document alone. A dataset goes in by
// pointer and must live until then; null suits texts without data fields.
TPreparedDocument Prepare(const TTemplate& source, TDataset* dataset = nullptr)
{
    TReport report(source);
    if (dataset)
        report.AddDataset(dataset);
    TPreparedDocument document;
    report.Prepare(document);
    return document;
}

// The box holding every non-white dot of an image area.
QRect InkBox(const QImage& image, const QRect& area)
{
    // Starts null, and uniting a null box with a dot gives just that dot, so an area without ink
    // returns a null box. Dots of grey 160 or lighter are ignored, such as the pale edges of
    // antialiased letters.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 160)
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// Millimetres to dots at kDpi: Dots(30, 30, 60, 30) gives 85, 85, 170, 85, since 30 * 72 / 25.4 is
// 85.04. Position and size are rounded separately, so an edge can be a dot off.
QRect Dots(double x, double y, double w, double h)
{
    const double k = kDpi / 25.4;
    return QRect(qRound(x * k), qRound(y * k), qRound(w * k), qRound(h * k));
}

TEST(Render, PdfKeepsTextThatReadsBack)
{
    TDataset record;
    record.Name = "frxUserDataSet1";
    record.Fields = {"TrainNumber", "LocoSeries"};
    record.RowCount = 1;
    record.Value = [](const std::string& field) {
        return field == "TrainNumber" ? std::string("2417") : std::string("2ТЭ116 №1234");
    };
    TTemplate source = OnePage("Поезд № [frxUserDataSet1.\"TrainNumber\"] Локомотив [frxUserDataSet1.\"LocoSeries\"]");
    source.Pages.push_back(source.Pages.front());
    source.Pages.back().Bands.front().Objects.front().Text = "Стр. [Page] из [PageCount]";
    const TPreparedDocument document = Prepare(source, &record);

    testutil::TempDir dir;
    const std::string pdf = dir.File("report.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(document, pdf, error)) << error;
    const std::string text = RunTool("pdftotext", {QString::fromStdString(pdf), "-"});
    EXPECT_NE(text.find("Поезд № 2417"), std::string::npos) << text;
    EXPECT_NE(text.find("2ТЭ116 №1234"), std::string::npos) << text;
    EXPECT_NE(text.find("Стр. 2 из 2"), std::string::npos) << text;
    const std::string info = RunTool("pdfinfo", {QString::fromStdString(pdf)});
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
}

// Two ways to fail: a folder that does not exist and a document without pages. Both must return
// false, set the error and leave nothing on disk.
TEST(Render, FailedPdfLeavesNoFile)
{
    testutil::TempDir dir;
    const TPreparedDocument document = Prepare(OnePage("x"));
    std::string error;
    const std::string inMissingFolder = dir.File("no/such/folder/report.pdf");
    EXPECT_FALSE(WritePdf(document, inMissingFolder, error));
    EXPECT_NE(error.find(inMissingFolder), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(inMissingFolder));

    // Without this the second error check would pass on the first call's text.
    error.clear();
    EXPECT_FALSE(WritePdf(TPreparedDocument(), dir.File("empty.pdf"), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("empty.pdf")));
}

TEST(Render, LongTextStaysInsideItsMemo)
{
    // 10 000 characters, with and without spaces: wrapped and cut at the frame.
    for (const std::string& text : {std::string(10000, 'W'), [] {
                                        std::string words;
                                        // size() counts bytes, and in UTF-8 one round adds 14 of
                                        // them for 8 characters, so the loop ends after 715 rounds
                                        // at 10010 bytes.
                                        while (words.size() < 10000)
                                            words += "Ш слово ";
                                        return words;
                                    }()}) {
        const QImage page = RenderPageImage(Prepare(OnePage(text)), 0, kDpi);
        const QRect memo = Dots(30, 30, 60, 30);  // margin 10 + memo at 20
        // Searched over the whole page, so ink escaping on any side widens the box and fails the
        // check. The 2 dots allowed absorb the frame line and rounding.
        const QRect ink = InkBox(page, page.rect());
        EXPECT_TRUE(memo.adjusted(-2, -2, 2, 2).contains(ink)) << ink.x() << "," << ink.y() << " " << ink.width()
                                                                << "x" << ink.height();
        // Going 3 dots inward leaves the frame out, so the text itself must span more than 42 of
        // the memo's 85 dots.
        EXPECT_GT(InkBox(page, memo.adjusted(3, 3, -3, -3)).height(), memo.height() / 2);  // filled, not blank
    }
}

TEST(Render, RotatedTextRunsUpThePage)
{
    // "Ж" then a long run of dots: the heavy letter marks where the text begins.
    const QImage page = RenderPageImage(Prepare(OnePage("ЖЖЖ..........................", true)), 0, kDpi * 2);
    const double k = kDpi * 2 / 25.4;
    const QRect memo(qRound(30 * k), qRound(30 * k), qRound(60 * k), qRound(30 * k));
    const QRect inner = memo.adjusted(4, 4, -4, -4);
    const QRect ink = InkBox(page, inner);
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GT(ink.height(), ink.width() * 3);  // a column, not a row
    EXPECT_LT(ink.left() - inner.left(), inner.width() / 3);  // top of the letters faces left
    // The beginning (heavy letters) is at the bottom of the column.
    const QRect lowerThird(ink.left(), ink.bottom() - ink.height() / 3, ink.width(), ink.height() / 3);
    const QRect upperThird(ink.left(), ink.top(), ink.width(), ink.height() / 3);
    auto inkCount = [&page](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(page.pixel(x, y)) < 160;
        return count;
    };
    // Text running down the page would put the heavy letters in the upper third and fail here.
    EXPECT_GT(inkCount(lowerThird), 3 * inkCount(upperThird));
}

TEST(Render, PictureViewsDrawIntoTheirBoxOnly)
{
    TTemplate source = OnePage("");
    TObject picture;
    picture.Kind = TObjectKind::Picture;
    picture.Name = "Picture1";
    picture.X = 100;
    picture.Y = 100;
    picture.W = 40;
    picture.H = 20;
    source.Pages[0].Bands[0].Objects.push_back(picture);
    // Prepare is not used here, because the picture must be set between creating the report and
    // preparing it.
    TReport report(source);
    QRectF given;
    // Records the box handed to the callback, then fills 500 units past it on each side, so ink
    // outside the box means the clip is missing.
    report.SetPicture("Picture1", [&given](QPainter& painter, const QRectF& target) {
        given = target;
        painter.fillRect(target.adjusted(-500, -500, 500, 500), Qt::black);  // overreach: clipped
    });
    TPreparedDocument document;
    report.Prepare(document);
    const QImage page = RenderPageImage(document, 0, kDpi);
    const QRect box = Dots(110, 110, 40, 20);
    EXPECT_NEAR(given.x(), box.x(), 1);
    EXPECT_NEAR(given.width(), box.width(), 1);
    // Starts at 100 mm across, clear of the memo, whose frame ends at 90 mm.
    const QRect ink = InkBox(page, Dots(100, 60, 100, 100));
    // A null box is contained in nothing, so a picture that was not drawn fails here too.
    EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(ink));
    EXPECT_EQ(qGray(page.pixel(box.center())), 0);
}

TEST(Render, PngPagesAreWrittenOnePerPage)
{
    TTemplate source = OnePage("один");
    source.Pages.push_back(source.Pages.front());
    testutil::TempDir dir;
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(WritePngPages(Prepare(source), dir.File("page"), 50, written, error)) << error;
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[1], dir.File("page-2.png"));
    const QImage image(QString::fromStdString(written[0]));
    // 210 mm at 50 dpi is 413.4, rounded to 413 dots.
    EXPECT_EQ(image.width(), qRound(210 * 50 / 25.4));

    // The second page cannot be written (a folder holds its name): the first
    // is taken back.
    std::filesystem::create_directory(dir.File("short-2.png"));
    written.clear();
    EXPECT_FALSE(WritePngPages(Prepare(source), dir.File("short"), 50, written, error));
    EXPECT_NE(error.find("short-2.png"), std::string::npos) << error;
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(dir.File("short-1.png")));
}

TEST(Preview, ShowsEveryPageAtPageWidth)
{
    TTemplate source = OnePage("Стр. [Page]");
    source.Pages.push_back(source.Pages.front());
    source.Pages.push_back(source.Pages.front());
    auto document = std::make_shared<TPreparedDocument>(Prepare(source));
    TReportPreview preview(document);
    preview.show();
    // Makes the preview generate its pages now, so that pageCount has something to count.
    preview.View()->updatePreview();
    EXPECT_EQ(preview.View()->pageCount(), 3);
    EXPECT_EQ(preview.View()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Предварительный просмотр"));

    // Printing goes straight to the preview's printer: here a PDF file.
    testutil::TempDir dir;
    // PDF output needs no installed printer and can be read back; finding the text of page three
    // shows that printing got that far.
    preview.Printer().setOutputFormat(QPrinter::PdfFormat);
    preview.Printer().setOutputFileName(QString::fromStdString(dir.File("printed.pdf")));
    ASSERT_TRUE(preview.PrintNow());
    const std::string text = RunTool("pdftotext", {QString::fromStdString(dir.File("printed.pdf")), "-"});
    EXPECT_NE(text.find("Стр. 3"), std::string::npos) << text;
    preview.close();
}

}  // namespace
