/*
 * Checks how the terminal starts, shows and ends an example on one channel. Typed text is first
 * resolved by ParseExampleChannel against a stand of one controller and two channels; the result
 * then goes to the start, mode text, wave and end calls. Start and end return a message, empty on
 * success.
 */
#include "service/TerminalExample.h"

#include <gtest/gtest.h>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace {

// The diagnostics object takes the addresses of the settings and the stand, so it is declared
// last: built after them and destroyed before them.
struct ExampleStand {
    ExampleStand() : diagnostics(&settings, &stand) {
        auto c = std::make_unique<stand::TController>();
        for (int i = 0; i < 2; ++i) c->Channels.push_back(std::make_unique<stand::TChannel>());
        stand.Controllers.push_back(std::move(c));
        // Bound after the controller has moved into the stand, so both channels are already there.
        diagnostics.Bind(&stand);
    }
    app::TVoktSettings settings;
    stand::TVOKT stand;
    algo::TDiagnosticInfo diagnostics;
};

TEST(TerminalExample, ChannelMustExist) {
    ExampleStand s;
    struct Case {
        const char *controller, *channel;
        bool ok;
    };
    // Controllers count from 0 and channels from 1: "0","2" is the last channel here, "0","3" and
    // "1","1" are past the end. Empty or non-numeric text is refused as well.
    const Case cases[] = {{"0", "1", true}, {"0", "2", true}, {"0", "3", false}, {"1", "1", false},
                          {"", "1", false}, {"0", "x", false}};
    for (const Case& c : cases) {
        const service::TExampleChannel got = service::ParseExampleChannel(s.stand, c.controller, c.channel);
        EXPECT_EQ(got.Error.empty(), c.ok) << c.controller << ":" << c.channel;
    }
    // The mode name is a valid one, so the refusal comes from the unresolved channel alone.
    EXPECT_EQ(service::StartExample(s.diagnostics, s.settings, "/", service::ParseExampleChannel(s.stand, "0", "9"),
                                    "Торможение"),
              "ВВедите данные.\n\rКонтроллер и канал.");
    EXPECT_EQ(service::EndExample(s.diagnostics, service::ParseExampleChannel(s.stand, "", "")), "ВВедите данные");
}

TEST(TerminalExample, ModesStartByHandOrFromTheirFiles) {
    ExampleStand s;
    const service::TExampleChannel second = service::ParseExampleChannel(s.stand, "0", "2");
    EXPECT_EQ(service::StartExample(s.diagnostics, s.settings, "/", second, "Плотность"), "");
    // Channel "2" as typed is index 1 in the diagnostics.
    EXPECT_EQ(s.diagnostics.FindChannel(0, 1)->Mode, app::modDensity);
    // Set by hand so that the mode text has a known figure after its colon.
    s.diagnostics.FindChannel(0, 1)->DensityBuff.Seconds = 42;
    EXPECT_EQ(service::ExampleModeText(s.diagnostics, second), app::ModeName(app::modDensity) + ":42");

    // A folder without the algorithm files.
    testutil::TempDir empty;
    EXPECT_EQ(service::StartExample(s.diagnostics, s.settings, empty.Path(), second, "Целостность"),
              "Не удалось загрузить скрипт");
    // A script that fails to load must not leave an algorithm running; ending the example
    // afterwards still succeeds.
    EXPECT_FALSE(s.diagnostics.FindChannel(0, 1)->Algoritm.IsRunning());
    EXPECT_EQ(service::EndExample(s.diagnostics, second), "");

    service::FlowWave(s.diagnostics, second);
    service::FlowWave(s.diagnostics, second);  // not pruned, not thinned
    EXPECT_EQ(s.diagnostics.FindChannel(0, 1)->FlowHistory.Samples.size(), 2u);
}

}  // namespace
