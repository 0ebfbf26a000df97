// Scenario benchmark of the pressure chart, offscreen:
//  - full repaint of a chart holding a 3-hour test (10 800 points a series,
//    40 labels and marks) at 1920 x 1080;
//  - adding one live point (the chart gets one per channel update, at most
//    every 900 ms);
//  - memory of 20 preview charts holding a 1-hour test each.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "SampleTest.h"
#include "ui/GraphControl.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Takes a copy, so sorting leaves the caller's order alone. An even count yields the upper of the
// two middle values: 30 entries give the 16th smallest.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Resident memory of this process in KiB, from /proc (Linux only; 0 elsewhere).
long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    // The stream is read one word at a time. When the word is not the wanted key, the rest of its
    // line is dropped, so the next word read is again the start of a line.
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        std::getline(status, key);
    }
    return 0;
}

// Adds the points without flushing; the callers call Flush themselves, which lets FullRepaint time
// the two steps separately.
void Fill(ui::TGraphControl& graph, const screens::TSampleTest& test)
{
    for (const screens::TSample& s : test.Samples)
        graph.AddPoint(s.Code, s.Label, s.Feed, s.Flow, s.Pipe, s.Time);
    for (const screens::TBlockSample& b : test.Blocks)
        graph.AddBlockPoint(b.Block, -1, b.Pressure, b.Time);
}

// Draws the widget straight into the image, with no window system involved. The painter ends with
// this function, which frees the image for the next call, as an image takes one active painter at
// a time.
void Repaint(ui::TGraphControl& graph, QImage& frame)
{
    QPainter painter(&frame);
    graph.render(&painter);
}

void FullRepaint()
{
    screens::TSampleTest test = screens::MakeSampleTest(179.99, 60);
    // Top the findings up to 40 labels and marks.
    int labels = 0;
    // A sample counts once if it has a label or a code above 20, even when it has both.
    for (const screens::TSample& s : test.Samples)
        labels += (!s.Label.isEmpty() || s.Code > 20) ? 1 : 0;
    // Added labels lie 997 samples apart so that they spread over the chart. With 10800 samples
    // the indexes run from 100 to 10070, room for 11 at most; the total printed later is taken
    // from the chart itself.
    for (size_t i = 100; labels < 40 && i < test.Samples.size(); i += 997, ++labels)
        test.Samples[i].Label = QStringLiteral("Метка %1").arg(labels);

    ui::TGraphControl graph(nullptr, ui::TGraphSettings{});
    graph.resize(1920, 1080);
    graph.show();
    const auto loadStart = Clock::now();
    Fill(graph, test);
    const auto flushStart = Clock::now();
    graph.Flush();
    const double fill = Ms(flushStart - loadStart);
    const double flush = Ms(Clock::now() - flushStart);

    QImage frame(graph.size(), QImage::Format_ARGB32_Premultiplied);
    Repaint(graph, frame);  // first paint builds the caches
    std::vector<double> repaints;
    // An odd number of runs gives the median a true middle value, the 8th smallest of 15.
    for (int i = 0; i < 15; ++i) {
        const auto t0 = Clock::now();
        Repaint(graph, frame);
        repaints.push_back(Ms(Clock::now() - t0));
    }
    const double repaint = Median(repaints);
    std::printf("3-hour chart: %zu points a series, %zu labels and marks\n",
                graph.PressurePoints().size(), graph.Labels().size());
    std::printf("  load: adding every point         %8.1f ms\n", fill);
    std::printf("  load: handing the window over    %8.1f ms\n", flush);
    std::printf("  full repaint 1920x1080 (median)  %8.1f ms  (%.2f of a 100 ms budget)\n",
                repaint, repaint / 100);

    // Live points at the end of the same chart.
    std::vector<double> adds, addsPainted;
    // Live points continue from the last sample's time, each 1/60 later, so they extend the chart
    // at its end.
    double t = test.Samples.back().Time;
    for (int i = 0; i < 30; ++i) {
        t += 1.0 / 60;
        const auto t0 = Clock::now();
        graph.AddPoint(3, QString(), 7.4, 300, 5.0, t);
        graph.Flush();
        const auto t1 = Clock::now();
        Repaint(graph, frame);
        // t1 was taken before the repaint, so this figure covers only adding and flushing, while
        // the next one, also from t0, includes the painting.
        adds.push_back(Ms(t1 - t0));
        addsPainted.push_back(Ms(Clock::now() - t0));
    }
    const double add = Median(adds);
    const double addPainted = Median(addsPainted);
    std::printf("  one live point, to the chart     %8.2f ms  (%.4f of the 900 ms update period)\n",
                add, add / 900);
    std::printf("  one live point, painted          %8.1f ms  (%.3f of the 900 ms update period)\n",
                addPainted, addPainted / 900);
}

void PreviewMemory()
{
    // The test data is built before the first memory reading, so it is not counted as preview
    // memory.
    const screens::TSampleTest hour = screens::MakeSampleTest(59.99, 60);
    const long before = ResidentKiB();
    std::vector<std::unique_ptr<ui::TGraphControl>> previews;
    // One frame serves all the previews. At 4 bytes a pixel it takes about 200 KiB, which falls
    // inside the measured difference.
    QImage frame(330, 155, QImage::Format_ARGB32_Premultiplied);
    for (int i = 0; i < 20; ++i) {
        auto preview = std::make_unique<ui::TGraphControl>(nullptr, ui::TGraphSettings{});
        preview->resize(330, 155);
        preview->MakePreview(QStringLiteral("   %1  ").arg(i + 1));
        preview->show();
        Fill(*preview, hour);
        preview->Flush();
        // Painting each preview once makes the caches built by a first paint part of the measured
        // memory.
        Repaint(*preview, frame);
        // The previews must stay alive until the second reading, or their memory could be released
        // before it is counted.
        previews.push_back(std::move(preview));
    }
    const long after = ResidentKiB();
    std::printf("20 previews with a 1-hour test each (%zu points a series)\n",
                previews.front()->PressurePoints().size());
    // Without /proc both readings are 0 and so is the result.
    std::printf("  resident memory added            %8.1f MiB  (%.2f MiB a preview)\n",
                (after - before) / 1024.0, (after - before) / 1024.0 / 20);
}

}  // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // It replaces any value already in the environment, and the benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    FullRepaint();
    PreviewMemory();
    return 0;
}
