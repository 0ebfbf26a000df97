// Scenario benchmark of the certificate form, offscreen, on the demo station
// with the stand emulated:
//  - one ChannelUpdate of a form whose record already holds a 3-hour test
//    (one sample a second; the target is 200 µs);
//  - saving that certificate to the journal on the UI thread, at one and at
//    ten samples a second (the question is whether it stays near 100 ms).
#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "VU45Form.h"
#include "app/Settings.h"
#include "deskcore/ChannelTest.h"
#include "desk/QtBridge.h"
#include "journal/JournalPrompts.h"
#include "journal/VoktDataBase.h"
#include "platform/Paths.h"
#include "system/System.h"

namespace {

using Clock = std::chrono::steady_clock;

double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[size_t(double(v.size() - 1) * p)];
}

// A charge curve with some noise, in atmospheres.
double Pipe(int i) { return 5.0 - 0.3 * double(i % 97) / 97.0; }

// Fills the form with `count` updates and returns the time of each of the
// last `timed` ones.
// With `paint` each update is followed by the repaint it caused.
std::vector<double> Run(desk::TfrmVU45& form, int count, int timed, bool paint = false) {
    std::vector<double> times;
    times.reserve(size_t(timed));
    for (int i = 0; i < count; ++i) {
        const bool measured = i >= count - timed;
        const auto start = Clock::now();
        form.ChannelUpdate(Pipe(i), 5.6, 150 + i % 20);
        if (paint && measured)
            QApplication::processEvents();
        if (measured)
            times.push_back(Us(Clock::now() - start));
    }
    return times;
}

double SaveOnceMs(journal::TVoktDataBase& db, const journal::TVU45Proxy& record) {
    // A record of the same size: the form's own stays with the form.
    journal::TVU45Proxy copy;
    copy.SetUnit(record.Unit());
    for (const char* field : {"AllOs", "TrainNumber", "Way"})
        copy.SetFieldText(field, record.FieldText(field));
    for (const journal::TCurveSample& sample : record.Samples())
        copy.AddSample(sample);
    const auto start = Clock::now();
    const bool ok = db.SaveRecord(copy, false);
    const double ms = Us(Clock::now() - start) / 1000.0;
    return ok ? ms : -1;
}

// The median of three saves: one save alone swings with the disk.
double SaveMs(journal::TVoktDataBase& db, const journal::TVU45Proxy& record) {
    std::vector<double> ms;
    for (int i = 0; i < 3; ++i)
        ms.push_back(SaveOnceMs(db, record));
    return Percentile(ms, 0.5);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    desk::AttachMainThread();
    // The demo station of the source tree, copied: the bench writes a journal.
    const std::string station = OVIT_STATION_DIR;
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "ovit-bench-form";
    std::filesystem::remove_all(home);
    std::filesystem::copy(station, home, std::filesystem::copy_options::recursive);
    platform::SetProgramFolder(home.string());

    ovsys::TSystem& system = ovsys::System();
    system.ForceEmulation = true;
    if (!ovsys::InitSystem(system)) {
        std::fprintf(stderr, "the system did not start on %s\n", home.string().c_str());
        return 1;
    }
    int result = 0;
    {
        journal::TScriptedPrompts prompts(true);
        journal::TVoktDataBase db(system.Settings->JournalDB, *system.Settings, prompts);
        db.OpenJournal();
        desk::TChannelTest test(*system.Diagnostics, *system.Stand, 0, 0, 0);
        desk::TfrmVU45 form(test);
        form.resize(1200, 330);
        form.show();
        form.AskToSave = false;
        form.SetMode(0);
        test.SetMode(3);
        if (!form.SetMode(3)) {
            std::fprintf(stderr, "the form refused to charge\n");
            result = 1;
        } else {
            const int hours3 = 3 * 3600;
            const std::vector<double> update = Run(form, hours3, 2000);
            const double median = Percentile(update, 0.5);
            const double p99 = Percentile(update, 0.99);
            std::printf("channel update, form holding a 3-hour test (%d samples):\n", hours3);
            std::printf("  median %.1f us, 99th percentile %.1f us (target 200 us): %s\n", median, p99,
                        median <= 200 ? "ok" : "TOO SLOW");
            const std::vector<double> painted = Run(form, 2000, 2000, true);
            std::printf("  with the repaint it causes: median %.1f us, 99th percentile %.1f us\n",
                        Percentile(painted, 0.5), Percentile(painted, 0.99));
            const double save1 = SaveMs(db, form.Record());
            std::printf("saving a 3-hour certificate, 1 sample/s (%zu samples): %.1f ms\n",
                        form.Record().Samples().size(), save1);
            Run(form, hours3 * 9 - 2000, 1);
            const double save10 = SaveMs(db, form.Record());
            std::printf("saving a 3-hour certificate, 10 samples/s (%zu samples): %.1f ms (UI budget ~100 ms): %s\n",
                        form.Record().Samples().size(), save10, save10 <= 100 ? "ok" : "over");
        }
        form.SetMode(-1);
    }
    ovsys::DoneSystem(system);
    std::filesystem::remove_all(home);
    return result;
}
