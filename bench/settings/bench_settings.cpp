// Settings of a large station: load config.ini and list every track's name
// as the direction views do, and load files with many directions. Each
// figure is set against a plain read of the same file, the floor any load
// has to pay.
#include "app/Settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// A steady clock never jumps when the system time is changed, so only differences between two
// results mean anything.
double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// A station with `directions` directions of `ways` tracks each, every track
// named in its own section, after the general sections a real file has.
std::string Station(int directions, int ways) {
    std::string s = "[VOKT]\r\nPressureUnit=1\r\nFlowStendPorog=120\r\nEnableRadio=0\r\n"
                    "[Visibility]\r\nPressureMax=8\r\n[VU45]\r\nCommentCount=20\r\n"
                    "[BasePressure]\r\nPressBlow=0,2\r\n[Print]\r\nEconomMode=1\r\n"
                    "[Directions]\r\n";
    // Track numbers run on through the whole station instead of restarting per direction: with 3
    // ways, direction 0 lists 1,2,3 and direction 1 lists 4,5,6.
    int way = 1;
    for (int d = 0; d < directions; ++d) {
        const std::string n = std::to_string(d);
        // Key suffixes count from 0 while the stored index counts from 1, so NameDir0 goes with
        // IndexDir0=1.
        s += "NameDir" + n + "=Direction " + n + "\r\nIndexDir" + n + "=" + std::to_string(d + 1) + "\r\nDirWays" + n + "=";
        for (int w = 0; w < ways; ++w)
            s += (w ? "," : "") + std::to_string(way + w);
        s += "\r\nSelectWay" + n + "=0\r\n";
        way += ways;
    }
    // This second pass must number tracks exactly as the first did, since a section name joins the
    // one-based direction and the track. With 100 ways, direction 1 gets [way2_101] to [way2_200],
    // the tracks its DirWays lists.
    way = 1;
    for (int d = 0; d < directions; ++d)
        for (int w = 0; w < ways; ++w, ++way)
            s += "[way" + std::to_string(d + 1) + "_" + std::to_string(way) + "]\r\nName=Track " +
                 std::to_string(way) + "\r\n";
    return s;
}

// Each call replaces the previous config.ini in the folder. Binary mode keeps the "\r\n" endings
// as generated, and the temporary stream closes at the end of its statement, so the file is
// complete before anyone reads it.
std::string WriteFile(const std::string& folder, const std::string& text) {
    const std::string path = folder + "/config.ini";
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

double PlainReadMs(const std::string& path) {
    const double t0 = NowMs();
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const double t1 = NowMs();
    // Checked after t1, so the test and its message stay out of the measured time.
    if (bytes.empty())
        std::fprintf(stderr, "bench_settings: %s is empty\n", path.c_str());
    return t1 - t0;
}

void ListTracks(const std::string& folder, int directions, int ways) {
    const std::string path = WriteFile(folder, Station(directions, ways));
    const double floor = PlainReadMs(path);
    // The clock starts before the settings object is built, so construction counts as part of the
    // load.
    const double t0 = NowMs();
    app::TVoktSettings s;
    s.Load(path);
    const double t1 = NowMs();
    // Counts the non-empty names. Every generated track has one, so a figure below the track count
    // in the report means that some were not found.
    size_t named = 0;
    for (int i = 0; i < s.Directions.Count(); ++i) {
        const app::TDirection& d = s.Directions.Get(i);
        for (int w : d.Ways.Items())
            named += !s.WayName(d.Index, w).empty();
    }
    const double t2 = NowMs();
    // What the print dialog asks for first.
    app::TVoktPrintSetting& print = *s.PrintSetting;
    // Adding up lengths and flags gives every getter's result a use; the sum has no meaning of its
    // own.
    const size_t printed = print.FullReportPath().size() + print.GraphReportPath().size() +
                           print.VU45FrontPath().size() + print.VU45BackPath().size() +
                           print.CommentsReportPath().size() + print.FullReportAndCommentsPath().size() +
                           print.UsersMonitoringPath().size() + size_t(print.Econom() + print.EconomMode() +
                           print.PrintFlow() + print.PrintPressureNM() + print.TimeDelimeter() +
                           print.XValuesTime() + print.PrintComments() + print.PrintCommentsNewPage());
    const double t3 = NowMs();
    const int tracks = directions * ways;
    // Milliseconds times 1000 over tracks gives microseconds: 50 ms for 100000 tracks prints 0.50.
    // The ratio leaves the print settings out, and a floor of zero becomes 0.001 ms to avoid
    // dividing by zero.
    std::printf("%8d tracks: load %9.1f ms, list names %9.1f ms (%6.2f us a track, %zu named), "
                "print settings %.1f ms (%zu); file read %.1f ms, load+list / read %.0f\n",
                tracks, t1 - t0, t2 - t1, (t2 - t1) * 1000 / tracks, named, t3 - t2, printed, floor,
                (t2 - t0) / (floor > 0 ? floor : 1e-3));
}

// Two tracks per direction keep the track lists short, so the cost follows the number of
// directions. The count read back is printed beside the count asked for, to show whether all were
// loaded.
void LoadDirections(const std::string& folder, int directions) {
    const std::string path = WriteFile(folder, Station(directions, 2));
    const double floor = PlainReadMs(path);
    const double t0 = NowMs();
    app::TVoktSettings s;
    s.Load(path);
    const double t1 = NowMs();
    std::printf("%8d directions: load %9.1f ms (%6.2f us a direction, %d read); file read %.1f ms, "
                "load / read %.0f\n",
                directions, t1 - t0, (t1 - t0) * 1000 / directions, s.Directions.Count(), floor,
                (t1 - t0) / (floor > 0 ? floor : 1e-3));
}

}  // namespace

// Sizes may be given for a quicker run: tracks (in directions of 100), then
// direction counts.
int main(int argc, char** argv) {
    // Text that is not a number gives 0 from atoi, which the range check below rejects.
    const int tracks = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::vector<int> directionCounts;
    for (int i = 2; i < argc; ++i)
        directionCounts.push_back(std::atoi(argv[i]));
    if (directionCounts.empty())
        directionCounts = {5000, 20000};
    // ListTracks gets tracks / 100 directions of 100 tracks, so 250 is refused rather than cut to
    // 200. Leaving here comes before the folder is made, so there is nothing to remove.
    if (tracks < 100 || tracks % 100 != 0) {
        std::fprintf(stderr, "bench_settings: tracks must be a positive multiple of 100\n");
        return 2;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "bench-settings-XXXXXX").string();
    // mkdtemp writes the unique name over the X characters in place, so it needs the string's own
    // buffer; folder holds the real path afterwards.
    if (!::mkdtemp(folder.data())) {
        std::perror("bench_settings: mkdtemp");
        return 1;
    }
    // Line buffering shows each result as soon as it is measured, even through a pipe. It has to
    // be set before the first output to stdout.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("bench_settings: TVoktSettings::Load and WayName on generated stations\n");
    ListTracks(folder, tracks / 100, 100);
    for (int n : directionCounts)
        if (n > 0)
            LoadDirections(folder, n);
    // With an error code, a failed removal neither throws nor changes the exit status.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
