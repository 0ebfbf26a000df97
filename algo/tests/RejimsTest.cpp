// The algorithm files shipped with the demo station: they load with the
// station's settings, every step can end, and on a synthetic train each
// file runs to its end the way a brake test goes.
#include "DiagFixture.h"

#include "platform/Paths.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

using namespace algo;
using algotest::DiagFixture;

namespace {

std::string SourceDir() {
    const char* dir = std::getenv("OVIT_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string Station() { return platform::JoinPath(SourceDir(), "station"); }

const int kFileModes[] = {app::modIntegrality, app::modFeeling, app::modSlowBraking, app::modArrow};

TEST(StationRejims, EveryFileLoadsAndEveryStepCanEnd) {
    app::ResetModeTable();
    app::TVoktSettings settings;
    ASSERT_TRUE(settings.Load(platform::JoinPath(Station(), "config.ini")));

    std::set<std::string> expected;
    for (int mode : kFileModes)
        for (bool blocks : {false, true})
            expected.insert(AlgorithmFilePath(Station(), mode, blocks));
    std::set<std::string> present;
    for (const auto& entry : std::filesystem::directory_iterator(platform::JoinPath(Station(), "Rejims")))
        present.insert(entry.path().string());
    EXPECT_EQ(present, expected);

    for (const std::string& path : present) {
        TChannalAlgoritm a;
        std::string error;
        ASSERT_TRUE(a.LoadFromFile(path, settings, &error)) << path << ": " << error;
        for (const TStep& step : a.Steps) {
            EXPECT_LT(step.TimeLimit, NoTimeLimit) << path;
            bool waits = false;
            for (uint16_t group : step.Groups)
                waits = waits || (group & (1u << cndWaintTime));
            // A wait of 0 would hold at once; a wait past the limit never.
            if (waits) {
                EXPECT_GT(step.Param, 0) << path;
                EXPECT_LT(step.Param, step.TimeLimit) << path;
            }
        }
        // Windows text: CR LF line ends, Cyrillic comments in Windows-1251.
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        const std::string text = bytes.str();
        size_t lf = 0;
        size_t crlf = 0;
        for (size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') {
                ++lf;
                crlf += i > 0 && text[i - 1] == '\r';
            }
        EXPECT_GT(lf, 0u);
        EXPECT_EQ(crlf, lf) << path;
        EXPECT_NE(text.find('\xEF'), std::string::npos) << path;  // cp1251 "п"
    }
}

// The synthetic train of a scenario: what the stand and the blocks read in
// one second, given the mode and the seconds spent in it.
struct TSample {
    double Pressure = 5.0;
    double Flow = 20;
    double Tail = -1;     // -1: no tail reading
    int64_t HeadWave = -1;
    int64_t TailWave = -1;
};

class RejimsRun : public DiagFixture {
protected:
    RejimsRun() {
        settings_.TimeAfteIntegrality = 20;
        settings_.TimeAfteZO = 120;
        settings_.TimeBeforeZO = 120;
        settings_.TimeStability = 30;
    }

    // Starts the file from release and feeds the train until the algorithm
    // is over; the modes the channel went through, in order.
    std::vector<int> Run(int mode, bool blocks, const std::function<TSample(int mode, int seconds)>& train,
                         int limitSeconds = 3600) {
        D().Way.Wagons = 40;
        if (blocks)
            UseBlocks();
        SetMode(app::modFurLough);
        Hold(40, 5.0, 20, blocks ? 5.0 : -1, blocks ? 4.9 : -1);
        const std::string path = AlgorithmFilePath(Station(), mode, blocks);
        std::string error;
        EXPECT_TRUE(D().Algoritm.LoadFromFile(path, settings_, &error)) << error;
        EXPECT_TRUE(D().Algoritm.Start());
        std::vector<int> modes;
        for (int s = 0; s < limitSeconds && (D().Algoritm.StepCount() > 0); ++s) {
            const int64_t inMode = int64_t(clock_.NowMs()) - D().ModeStartTick;
            const TSample x = train(Mode(), int(inMode / 1000));
            if (blocks && x.Tail >= 0) {
                Block(0, x.Pressure, x.HeadWave);
                Block(1, x.Tail, x.TailWave);
            }
            if (D().Algoritm.State == asTimedOut)
                timedOut_ = true;
            Measure(x.Pressure, x.Flow);
            if (modes.empty() || modes.back() != Mode())
                modes.push_back(Mode());
        }
        if (D().Algoritm.State == asTimedOut)
            timedOut_ = true;
        return modes;
    }
    // The pressure the regulator holds in a mode; the release pressure for
    // modes that leave it alone.
    double Held(int mode) {
        const double target = D().Target(mode);
        return target >= 0 ? target : 5.0;
    }

    bool timedOut_ = false;
};

TEST_F(RejimsRun, IntegrityCheckWaitsForTheFlowSurge) {
    const auto train = [&](int mode, int s) {
        TSample x;
        x.Pressure = Held(mode);
        if (mode == app::modIntegrality && s >= 10 && s < 25)
            x.Flow = 400;  // the tail cock is open
        return x;
    };
    const auto modes = Run(app::modIntegrality, false, train);
    EXPECT_EQ(modes, (std::vector<int>{app::modIntegrality, app::modLoad, app::modFurLough}));
    EXPECT_FALSE(timedOut_);
    EXPECT_TRUE(D().Integrity.IsSet);
}

TEST_F(RejimsRun, IntegrityCheckWithoutASurgeFails) {
    const auto modes = Run(app::modIntegrality, false, [&](int mode, int) {
        TSample x;
        x.Pressure = Held(mode);
        return x;
    });
    EXPECT_EQ(modes, (std::vector<int>{app::modIntegrality, app::modFurLough}));
    EXPECT_TRUE(timedOut_);
    EXPECT_FALSE(D().Integrity.IsSet);
}

TEST_F(RejimsRun, IntegrityCheckWithBlocksWaitsForTheWave) {
    const auto train = [&](int mode, int s) {
        TSample x;
        x.Pressure = Held(mode);
        x.Tail = x.Pressure - 0.1;
        // The valve opens when asked; 40 wagons at 200 m/s: 2.8 s to the head.
        if (mode == app::modIntegrality && Ch().Blocks.Tail.WaveArmed && s >= 3) {
            x.TailWave = 500000;
            x.HeadWave = 502800;
        }
        return x;
    };
    const auto modes = Run(app::modIntegrality, true, train);
    EXPECT_EQ(modes, (std::vector<int>{app::modIntegrality, app::modLoad, app::modFurLough}));
    EXPECT_FALSE(timedOut_);
    EXPECT_TRUE(D().Integrity.IsSet);
    EXPECT_NEAR(D().Feeling.WaveUp.Speed, 200, 1e-9);
}

TEST_F(RejimsRun, SensitiveBrakeSearchWithBlocksFindsTheWagon) {
    D().Feeling.WaveUp = TSpeed{140, 1, 0};
    D().Feeling.WaveDown = TSpeed{200, 1, 0};
    const auto train = [&](int mode, int s) {
        TSample x;
        // Charged above the charging pressure, then lowered slowly.
        x.Pressure = mode == app::modFeeling ? std::max(Held(mode), 5.7 - 0.005 * s) : Held(mode);
        x.Tail = x.Pressure - 0.05;
        // At 5.4 atm the brake of wagon 12 (168 m of 560) applies by itself:
        // 1.2 s to the head at 140 m/s, 1.96 s to the tail at 200 m/s.
        if (mode == app::modFeeling && x.Pressure <= 5.4) {
            x.HeadWave = 801200;
            x.TailWave = 801960;
        }
        return x;
    };
    const auto modes = Run(app::modFeeling, true, train);
    EXPECT_EQ(modes, (std::vector<int>{app::modLoadFeeling, app::modFeeling, app::modLoad, app::modFurLough}));
    EXPECT_FALSE(timedOut_);
    ASSERT_EQ(D().Feeling.Values.size(), 1u);
    EXPECT_EQ(D().Feeling.Values[0].Wagon, 12);
    EXPECT_EQ(D().Feeling.Values[0].Result, frComputed);
}

TEST_F(RejimsRun, SensitiveBrakeSearchWithoutBlocksWatchesTheFlow) {
    int surgeAt = -1;
    int lowering = 0;  // seconds of the slow lowering step
    int previous = -1;
    bool holding = false;
    const auto train = [&](int mode, int s) {
        TSample x;
        if (mode == app::modFeeling) {
            holding = holding || s < previous;  // the next step began
            previous = s;
            if (!holding)
                lowering = s;
        }
        x.Pressure = mode == app::modFeeling ? std::max(Held(mode), 5.7 - 0.005 * s) : Held(mode);
        if (mode == app::modFeeling && x.Pressure <= 5.4 && x.Pressure > 5.35) {
            x.Flow = 300;  // the sensitive brake takes air from the pipe
            if (surgeAt < 0)
                surgeAt = s;
        }
        return x;
    };
    const auto modes = Run(app::modFeeling, false, train);
    EXPECT_EQ(modes, (std::vector<int>{app::modLoadFeeling, app::modFeeling, app::modLoad, app::modFurLough}));
    EXPECT_FALSE(timedOut_);
    EXPECT_EQ(surgeAt, 60);
    EXPECT_EQ(lowering, 60);  // the surge ended the lowering
}

TEST_F(RejimsRun, DeepBrakingBrakesHoldsAndReleasesSlowly) {
    const auto modes = Run(app::modSlowBraking, false, [&](int mode, int) {
        TSample x;
        x.Pressure = Held(mode);
        return x;
    });
    EXPECT_EQ(modes, (std::vector<int>{app::modSlowBraking, app::modSlowFurlough, app::modFurLough}));
    EXPECT_FALSE(timedOut_);
    EXPECT_TRUE(D().Flags.Items.empty());
}

TEST_F(RejimsRun, NarrowingSearchWatchesTheTail) {
    struct Case {
        bool narrowed;
        int verdicts;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.narrowed);
        const auto train = [&](int mode, int s) {
            TSample x;
            x.Pressure = Held(mode);
            x.Tail = x.Pressure - 0.1;
            // A narrowing keeps the tail at the braking pressure for 100 s.
            if (mode == app::modArrow)
                x.Tail = c.narrowed ? D().Target(app::modBraking) - 0.1 : std::min(4.9, 4.2 + 0.05 * s);
            return x;
        };
        const auto modes = Run(app::modArrow, true, train);
        EXPECT_EQ(modes, (std::vector<int>{app::modBraking, app::modArrow, app::modFurLough}));
        EXPECT_FALSE(timedOut_);
        int verdicts = 0;
        for (const TDiagFlag& f : D().Flags.Items)
            verdicts += f.Code == vcNarrowing && f.Text == "По давлению в хвостовом вагоне";
        EXPECT_EQ(verdicts, c.verdicts);
        SetMode(app::modPresented);
    }
}

}  // namespace
