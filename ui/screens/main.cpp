// Renders the windows and widgets of the operator interface offscreen into
// PNG files for people to look at: ovit_screens <folder>.
// The pictures come from the Images folder of $OVIT_HOME (the demo site).
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>
#include <cstdio>
#include <functional>

#include "SampleTest.h"
#include "SmallDialogs.h"
#include "ui/About.h"
#include "ui/GraphControl.h"
#include "ui/MessageBox.h"
#include "ui/ProgressData.h"
#include "ui/ViewHelpers.h"

namespace {

QString g_folder;
// Raised by Save and turned into the exit code at the end, so one unwritable picture does not stop
// the others.
int g_failures = 0;

// A null image counts as a failure too, for example when a grab produced nothing. Written paths go
// to standard output and errors to standard error.
void Save(const QImage& image, const QString& name)
{
    const QString path = QDir(g_folder).filePath(name);
    if (image.isNull() || !image.save(path)) {
        std::fprintf(stderr, "ovit_screens: cannot write %s\n", qPrintable(path));
        ++g_failures;
        return;
    }
    std::printf("%s\n", qPrintable(path));
}

// Offscreen windows have no frame: a top-level window gets a plain title
// bar with its caption painted above it, so the caption can be checked too.
void SaveWidget(QWidget& widget, const QString& name)
{
    // Showing the widget and running the pending events lets layouts and show handlers finish
    // before the grab. The discharge dialog, for one, fills its lists only when it is shown.
    widget.show();
    QApplication::processEvents();
    const QImage body = widget.grab().toImage();
    // Child widgets and frameless windows, such as the about box, are saved without the painted
    // bar.
    const bool framed = widget.isWindow() && !(widget.windowFlags() & Qt::FramelessWindowHint);
    if (!framed || widget.windowTitle().isEmpty()) {
        Save(body, name);
        return;
    }
    const int bar = 26;
    // Leaves one pixel of border at the left, right and bottom, and the bar on top: a body of 330
    // x 481 becomes 332 x 508.
    QImage image(body.width() + 2, body.height() + bar + 1, QImage::Format_RGB32);
    image.fill(QColor(60, 90, 140));
    QPainter painter(&image);
    QFont font = widget.font();
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, image.width() - 16, bar), Qt::AlignVCenter | Qt::AlignLeft,
                     widget.windowTitle());
    painter.drawImage(1, bar, body);
    // The painter has to release the image before it is saved.
    painter.end();
    Save(image, name);
}

// Loads the whole test into a chart, with one Flush after the last point instead of one per point.
void Fill(ui::TGraphControl& graph, const screens::TSampleTest& test)
{
    for (const screens::TSample& s : test.Samples)
        graph.AddPoint(s.Code, s.Label, s.Feed, s.Flow, s.Pipe, s.Time);
    for (const screens::TBlockSample& b : test.Blocks)
        graph.AddBlockPoint(b.Block, -1, b.Pressure, b.Time);
    graph.Flush();
}

// Takes two pictures of one live chart, at its initial position and after a button click, then
// builds a fresh chart for each print variant, so no state passes between them.
void Charts(const screens::TSampleTest& test)
{
    ui::TGraphControl live(nullptr, ui::TGraphSettings{});
    live.resize(1280, 420);
    live.show();
    Fill(live, test);
    SaveWidget(live, "chart_live.png");
    // The button is looked up by object name; findChild gives null when there is none, so the name
    // must match the one the chart assigns.
    live.findChild<QToolButton*>("sbLeftAll")->click();
    SaveWidget(live, "chart_begin.png");

    const struct {
        bool Economy;
        Qt::BrushStyle Hatch;
        const char* Name;
    } prints[] = {{false, Qt::SolidPattern, "chart_print.png"},
                  {true, Qt::BDiagPattern, "chart_print_econom.png"}};
    for (const auto& p : prints) {
        ui::TGraphControl print(nullptr, ui::TGraphSettings{});
        print.PrepareForPrint(p.Economy, p.Hatch, QDateTime(QDate(2026, 12, 16), QTime(8, 30)));
        Fill(print, test);
        QImage image(2000, 442, QImage::Format_RGB32);
        // A new QImage has undefined contents, so the paper colour is filled in before the chart
        // is drawn.
        image.fill(Qt::white);
        QPainter painter(&image);
        print.Render(&painter, QRectF(image.rect()));
        painter.end();
        Save(image, p.Name);
    }
}

// The strip as the print module lays it on an A4 page: rotated by 90°.
void PrintedPage(const screens::TSampleTest& test)
{
    ui::TGraphControl print(nullptr, ui::TGraphSettings{});
    print.PrepareForPrint(false, Qt::SolidPattern, QDateTime(QDate(2026, 12, 16), QTime(8, 30)));
    Fill(print, test);
    const QString path = QDir(g_folder).filePath("chart_page.pdf");
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    const QRectF page = painter.viewport();
    // The strip takes 30 % of the page width. After the shift and the clockwise turn a chart point
    // (x, y) lands at (strip - y, x): time runs down the page and the top of the chart faces
    // right. On a page 1000 wide the strip is 300, the chart's origin lands at (300, 0) and its
    // lower edge on the left page edge.
    const double strip = page.width() * 0.3;
    painter.translate(strip, 0);
    painter.rotate(90);
    print.Render(&painter, QRectF(0, 0, page.height(), strip));
    // Ending the painter completes the PDF, so the path is printed only after this.
    painter.end();
    std::printf("%s\n", qPrintable(path));
}

// Stacks three previews in one box to show a full test, a partial one and an empty one. The
// previews belong to the box and go away with it.
void Previews(const screens::TSampleTest& test)
{
    QWidget box;
    box.setObjectName("previews");
    auto* layout = new QVBoxLayout(&box);
    layout->setContentsMargins(2, 2, 2, 2);
    const char* captions[] = {"   1  ", "Путь 7", "   3  "};
    for (int i = 0; i < 3; ++i) {
        auto* preview = new ui::TGraphControl(&box, ui::TGraphSettings{});
        preview->setFixedHeight(155);
        preview->SetTrackNumber(i == 1 ? 7 : -1);
        preview->MakePreview(QString::fromUtf8(captions[i]));
        if (i < 2) {
            // The second preview stops after a third of the samples: 800 of 2400, about the first
            // 13 minutes.
            const size_t n = i == 0 ? test.Samples.size() : test.Samples.size() / 3;
            for (size_t k = 0; k < n; ++k) {
                const screens::TSample& s = test.Samples[k];
                preview->AddPoint(s.Code, s.Label, s.Feed, s.Flow, s.Pipe, s.Time);
            }
        }
        layout->addWidget(preview);
    }
    // Three previews of 155 make 465 and the margins take 4, which leaves 12 pixels of the 481 for
    // the two gaps.
    box.resize(330, 3 * 159 + 4);
    SaveWidget(box, "previews.png");
}

// The boxes are created and shown without waiting for an answer, because nobody is there to press
// a button in an offscreen run.
void MessageBoxes()
{
    const struct {
        int Kind;
        int Buttons;
        const char* Text;
        const char* Name;
    } boxes[] = {
        {ui::mkWarning, ui::mbOK, "Не задано число осей.", "message_warning.png"},
        {ui::mkError, ui::mbOK, "Ошибка: Экземпляр программы уже запущен.", "message_error.png"},
        {ui::mkInformation, ui::mbOK,
         "Можно начинать движение по отпуску на пути №7", "message_information.png"},
        {ui::mkConfirmation, ui::mbYes | ui::mbNo | ui::mbCancel,
         "Результаты опробования не сохранены. Завершить работу с системой?",
         "message_confirmation.png"},
    };
    for (const auto& b : boxes) {
        auto box = ui::CreateMessageBox(QString::fromUtf8(b.Text), b.Kind, b.Buttons, QString());
        box->adjustSize();
        SaveWidget(*box, b.Name);
        box->close();
    }
}

void Dialogs()
{
    ui::TfrmProgressData progress;
    // Both progress windows are caught halfway: 120 of 240 steps here, 125 of 250 MiB below, where
    // the shift by 20 turns MiB into bytes.
    progress.SetTotal(240);
    progress.show();
    for (int i = 0; i < 120; ++i)
        progress.Advance();
    SaveWidget(progress, "progress.png");

    ui::TfrmProgressData copy;
    copy.CopyStarted(uint64_t(250) << 20);
    copy.CopyChunk(uint64_t(125) << 20);
    SaveWidget(copy, "progress_copy.png");

    ui::TfrmAbout about(true, QStringLiteral("Вагонное ремонтное депо"),
                        QStringLiteral("Станция Лосиноостровская, пункт технического обслуживания"));
    SaveWidget(about, "about.png");

    QLabel back;
    // The size comes first because LoadBackground scales the picture to the label's current size.
    back.resize(640, 400);
    ui::LoadBackground(ui::ImagePath("JourBack2.bmp"), &back);
    SaveWidget(back, "background.png");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: ovit_screens <folder>\n");
        return 2;
    }
    // Qt picks its platform plugin while QApplication is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::LoadRussianTranslations(app);
    // The argument arrives in the local 8-bit encoding, so a folder name with Cyrillic letters
    // needs this conversion. The folder must be set before the first save.
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    // Staying just under 40 minutes keeps the plan from starting over: the last sample is at
    // 39.98, while a sample at 40 would fall back to the first stage.
    const screens::TSampleTest test = screens::MakeSampleTest(39.99, 60);
    Charts(test);
    PrintedPage(test);
    Previews(test);
    MessageBoxes();
    Dialogs();
    // Passing SaveWidget gives the small dialogs the same painted title bar and the same failure
    // count.
    screens::SmallDialogs(SaveWidget);
    // 1 means that at least one picture failed; 2 is kept for wrong usage.
    return g_failures == 0 ? 0 : 1;
}
