// Scenario benchmark of the print module, offscreen: the full report of a
// 3-hour test (10 800 samples, 24 pressure-table rows, 10 comments, a strip
// every 10 minutes: 7 pages) prepared and written to PDF, against drawing
// the same chart strips alone into images; and the peak memory of it all.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DemoRecord.h"
#include "app/Settings.h"
#include "platform/Paths.h"
#include "reports/PrintModule.h"
#include "reports/Render.h"

namespace {

using Clock = std::chrono::steady_clock;

// Times the path from a test record to a finished PDF and compares it with painting only the chart
// pictures of the same prepared document. It works in a temporary copy of the demo station,
// because the settings file is changed before printing. Each of five runs prepares the document,
// receives it through the show callback, writes the PDF and then draws the strips, with a separate
// clock for each half. The medians and the peak memory of the process decide the exit code.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Sorts its own copy, so the caller's order stays. Five values give the third smallest; an even
// count gives the upper of the two middle ones.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A /proc/self/status figure in KiB (Linux only; 0 elsewhere).
long StatusKiB(const std::string& wanted)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == wanted) {
            long kib = 0;
            status >> kib;
            return kib;
        }
        // Skips the rest of a line that did not match, so the next word read is a key again.
        std::getline(status, key);
    }
    return 0;
}

// Draws every chart strip of the document, each into its own image of the
// picture view's size at 150 dpi.
void DrawStripsAlone(const reports::TPreparedDocument& document)
{
    // Dots per millimetre, about 5.9: an object 100 wide becomes an image of 590 pixels.
    const double dots = 150 / 25.4;
    for (const reports::TPreparedPage& page : document.Pages())
        for (const reports::TPlaced& item : page.Items) {
            if (!item.Picture)
                continue;
            QImage image(int(item.Object.W * dots), int(item.Object.H * dots), QImage::Format_RGB32);
            // A new QImage holds undefined pixels until it is filled.
            image.fill(Qt::white);
            // Declared after the image, so the painter is destroyed first; Qt needs the image to
            // outlive a painter active on it.
            QPainter painter(&image);
            (*item.Picture)(painter, QRectF(image.rect()));
        }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform when constructed. It replaces any value
    // set outside.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() / ("ovit-bench-reports-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    fs::copy_file(fs::path(OVIT_STATION_DIR) / "config.ini", home / "config.ini");
    // Without the recursive option this copies the files directly in the folder, not those in
    // subfolders.
    fs::copy(fs::path(OVIT_STATION_DIR) / "Report", home / "Report");
    fs::copy(fs::path(OVIT_STATION_DIR) / "Images", home / "Images");
    platform::SetProgramFolder(home.string());

    app::TVoktSettings settings;
    settings.Load((home / "config.ini").string());
    if (!settings.PrintSetting) {
        std::fprintf(stderr, "no print settings in the demo station\n");
        return 1;
    }
    // The 24 labels go from "3,0", "3,25", "3,50", "3,75" up to "8,75". They must be in place
    // before the record is made, since it takes this list.
    settings.PressAxis.clear();
    for (int i = 0; i < 24; ++i)
        settings.PressAxis.push_back(std::to_string(3 + i / 4) + "," + std::to_string(i % 4 * 25));
    const auto record = reports::test::DemoRecord(180, 10, settings.PressAxis);
    // Read once Qt and the record are loaded, so the figure printed as "before" includes both.
    const long baseKiB = StatusKiB("VmRSS:");

    reports::TdmPrint print(settings);
    std::shared_ptr<const reports::TPreparedDocument> shown;
    // Keeps a share of the document, so it can still be written and drawn after PrintRecord
    // returns.
    print.SetShow([&shown](std::shared_ptr<const reports::TPreparedDocument> document) { shown = document; });
    print.SetError([](const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); });

    // TimeDelimeter is read from the settings file: write it there.
    {
        std::ifstream in(home / "config.ini", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        const std::string key = "TimeDelimeter=-1";
        const auto at = text.find(key);
        // If the key is not found, the text is written back as it was.
        if (at != std::string::npos)
            text.replace(at, key.size(), "TimeDelimeter=10");
        in.close();
        // The whole text is already in memory, so truncating the file loses nothing. The stream
        // closes with this statement, before the settings are read again.
        std::ofstream(home / "config.ini", std::ios::binary | std::ios::trunc) << text;
        settings.PrintSetting = std::make_unique<app::TVoktPrintSetting>((home / "config.ini").string());
    }

    const std::string pdf = (home / "report.pdf").string();
    std::vector<double> full, alone;
    int pages = 0;
    for (int run = 0; run < 5; ++run) {
        const auto start = Clock::now();
        if (!print.PrintRecord(record.get(), reports::pkFull) || !shown)
            return 1;
        std::string error;
        if (!reports::WritePdf(*shown, pdf, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        // The clock stops after the PDF is written and before the strips are drawn, so the
        // comparison does not add to the full time.
        full.push_back(Ms(Clock::now() - start));
        pages = shown->PageCount();

        const auto strips = Clock::now();
        DrawStripsAlone(*shown);
        alone.push_back(Ms(Clock::now() - strips));
    }
    const double fullMs = Median(full);
    const double aloneMs = Median(alone);
    // The peak covers the whole process so far, including the strip images.
    const double peakMiB = StatusKiB("VmHWM:") / 1024.0;
    std::printf("Full report, 3-hour test: %zu samples, %zu table rows, %d comments, %d pages, PDF %.0f KiB\n",
                record->Samples().size(), settings.PressAxis.size(), record->Comments.Count(), pages,
                fs::file_size(pdf) / 1024.0);
    std::printf("  prepared and written to PDF (median of 5) %8.1f ms  (%.2f of the 1500 ms budget)\n", fullMs,
                fullMs / 1500);
    std::printf("  the same strips alone into images         %8.1f ms\n", aloneMs);
    std::printf("  ratio                                     %8.2f     (at most 3)\n", fullMs / aloneMs);
    std::printf("  peak resident memory                      %8.1f MiB (%.1f before; at most 150)\n", peakMiB,
                baseKiB / 1024.0);
    // Comes after the PDF's size has been read, since the PDF lies in this folder.
    fs::remove_all(home);
    // All three limits must hold: 1200 ms against 500 ms alone is a ratio of 2.4 and passes, while
    // 1200 ms against 300 ms is 4 and fails although it is within the time budget.
    return fullMs <= 1500 && fullMs / aloneMs <= 3 && peakMiB < 150 ? 0 : 1;
}
