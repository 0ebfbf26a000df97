// The demo station's own settings (stability, set-point correction, base
// pressures) and algorithm files on a modelled train. A step that waits for
// the pressure to reach its target and settle, with a long wait only as its
// fallback, must end by the pressure: a stand whose reading never counts as
// settled spends minutes on every such step.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "TrainScenario.h"
#include "algo/Algoritm.h"

using namespace algo;
using algotest::Train;
using algotest::TrainScenario;

namespace {

std::string Station() {
    const char* dir = std::getenv("OVIT_SOURCE_DIR");
    return platform::JoinPath(dir ? dir : ".", "station");
}

class StationTrain : public TrainScenario {
protected:
    StationTrain() {
        const std::string config = platform::JoinPath(Station(), "config.ini");
        EXPECT_TRUE(settings_.Load(config));
        EXPECT_TRUE(stand_.Load(config));
        app::ApplyBasePressures(*settings_.BasePressure);
        diag_.Register();
    }
    ~StationTrain() override { app::ResetModeTable(); }

    // The targets the certificate form gives a train charged to `p`.
    void FormTargets(double p) {
        for (int mode : {app::modLoad, app::modFurLough, app::modFeeling, app::modArrow})
            D().Way.Mode(mode).Target = p;
        D().Way.Mode(app::modBraking).Target = p - 0.6;
        D().Way.Mode(app::modLoadFeeling).Target = p + settings_.BasePressure->PressUnderFeeling();
    }

    struct TStepRun {
        TStep step;
        int64_t tookMs = 0;
    };
    // Runs the station's algorithm file of `mode` to its end; each step with
    // the time it was current. A step that timed out ends the list.
    std::vector<TStepRun> RunAlgorithm(int mode, bool blocks, bool& timedOut) {
        TChannalAlgoritm& a = D().Algoritm;
        timedOut = false;
        std::vector<TStepRun> done;
        EXPECT_TRUE(a.LoadFromFile(AlgorithmFilePath(Station(), mode, blocks), settings_));
        EXPECT_TRUE(a.Start());
        int index = 0;
        int64_t since = Now();
        TStep current = a.Steps.at(0);
        for (int s = 0; s < 3600 && a.StepCount() > 0 && !timedOut; ++s) {
            Run(1);
            timedOut = a.State == asTimedOut;
            if (a.StepCount() > 0 && a.StepIndex == index && !timedOut)
                continue;
            done.push_back({current, Now() - since});
            since = Now();
            index = a.StepIndex;
            if (a.StepCount() > 0)
                current = a.Steps.at(size_t(index));
        }
        return done;
    }
};

bool WaitsAsFallback(const TStep& step) {
    bool waits = false, other = false;
    for (uint16_t group : step.Groups) {
        if (group == (1u << cndWaintTime))
            waits = true;
        else if (group != 0)
            other = true;
    }
    return waits && other;
}

TEST_F(StationTrain, SettledPressureEndsTheStepsBeforeTheirFallbackWaits) {
    struct Case {
        const char* what;
        int mode;
        bool blocks;
    };
    const Case cases[] = {
        {"integrity with blocks", app::modIntegrality, true},
        {"sensitive brake search with blocks", app::modFeeling, true},
        {"sensitive brake search", app::modFeeling, false},
        {"deep braking", app::modSlowBraking, false},
        {"narrowing search", app::modArrow, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::TTrainConfig config = Train(60);
        config.sensitiveWagon = 23;
        Present(config, 5.0, c.blocks);
        FormTargets(5.0);
        Run(60);
        bool timedOut = false;
        const std::vector<TStepRun> steps = RunAlgorithm(c.mode, c.blocks, timedOut);
        EXPECT_FALSE(timedOut);
        EXPECT_EQ(D().Algoritm.StepCount(), 0);
        EXPECT_EQ(Mode(), app::modFurLough);  // back where it started
        int fallbacks = 0;
        for (size_t i = 0; i < steps.size(); ++i) {
            const TStepRun& s = steps[i];
            RecordProperty(std::string(c.what) + " step " + std::to_string(i + 1), std::to_string(s.tookMs));
            if (!WaitsAsFallback(s.step))
                continue;
            ++fallbacks;
            EXPECT_LT(s.tookMs, int64_t(s.step.Param) * 1000) << "step " << i + 1 << " ran to its fallback wait";
        }
        EXPECT_GT(fallbacks, 0);
    }
}

}  // namespace
