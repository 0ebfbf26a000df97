/*
 * Checks how algorithm text becomes steps and how those steps are run through. The tests go from
 * the inside out: splitting a line into fields, turning fields into a step with condition masks,
 * loading whole texts and files, and then the state changes of a loaded algorithm. The parsing
 * tests share one settings object, because a step's parameter may name a setting. The state test
 * replaces the platform clock, so that the start ticks of the steps are exact.
 */
#include "algo/Algoritm.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Clock.h"
#include "platform/Encoding.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace algo;

namespace {

// TimeAfteIntegrality 30, TimeAfteZO 0, TimeBeforeZO 120.
const app::TVoktSettings& Settings() {
    // Static, so the returned reference outlives the call; the three values are set again on each
    // call.
    static app::TVoktSettings s;
    s.TimeAfteIntegrality = 30;
    s.TimeAfteZO = 0;
    s.TimeBeforeZO = 120;
    return s;
}

// Builds a mask in the form a step keeps in Groups: conditions 0 and 3 give 1 | 8 = 9.
uint16_t Bits(std::initializer_list<int> conditions) {
    uint16_t m = 0;
    for (int c : conditions)
        m |= uint16_t(1u << c);
    return m;
}

}  // namespace

// Blanks separate fields as the semicolon does, so "b c" gives two, and blanks before a semicolon
// add no empty field. Quotes keep both separators inside a field, and a doubled quote stands for
// one. A trailing semicolon yields an empty last field, a blank line none at all.
TEST(AlgorithmLine, Fields) {
    EXPECT_EQ(SplitFields("a;b c  ;\"x; y\";\"say \"\"hi\"\"\"", ';'),
              (std::vector<std::string>{"a", "b", "c", "x; y", "say \"hi\""}));
    EXPECT_EQ(SplitFields("a;", ';'), (std::vector<std::string>{"a", ""}));
    EXPECT_EQ(SplitFields("  ", ';'), std::vector<std::string>{});
    EXPECT_EQ(SplitFields("a;;b", ';'), (std::vector<std::string>{"a", "", "b"}));
}

TEST(AlgorithmLine, Parsing) {
    const auto& settings = Settings();
    struct Case {
        const char* line;
        bool ok;
        int mode;
        int32_t limit;
        int32_t param;
        std::vector<uint16_t> groups;
    };
    // A limit of 0 means no limit, while a negative one is refused. Mode and setting names match
    // without regard to case, and a setting whose value is 0 is refused as a parameter.
    // 99999999999 does not fit the 32-bit limit field, whose largest value is 2147483647.
    const Case cases[] = {
        {"modBraking;0;0;HeadStab", true, app::modBraking, NoTimeLimit, 0, {Bits({cndHeadStab})}},
        {"modBraking;-5;0;HeadStab", false, 0, 0, 0, {}},
        {"MODLOAD 60 10 PreessStab,FlowStab", true, app::modLoad, 60, 10, {Bits({cndPreessStab, cndFlowStab})}},
        {"modLoad;60;timeafteintegrality;WaintTime", true, app::modLoad, 60, 30, {Bits({cndWaintTime})}},
        {"modLoad;60;TimeAfteZO;WaintTime", false, 0, 0, 0, {}},  // the setting is 0
        {"modLoad;60;TimeBeforeZO;WaintTime", true, app::modLoad, 60, 120, {Bits({cndWaintTime})}},
        {"modLoad;60;later;WaintTime", false, 0, 0, 0, {}},
        {"modLoad;x;0;WaintTime", false, 0, 0, 0, {}},
        {"modNone;1;0;WaintTime", false, 0, 0, 0, {}},
        {"modLoad;1;0", false, 0, 0, 0, {}},
        {"modLoad;1;0;", false, 0, 0, 0, {}},
        {"modIntegrality;90;0;(PreessStab,FlowStab)(WaintTime)", true, app::modIntegrality, 90, 0,
         {Bits({cndPreessStab, cndFlowStab}), Bits({cndWaintTime})}},
        {"modArrow;9;0;WaintTime(FlowStab)", false, 0, 0, 0, {}},   // bare then parenthesised
        {"modArrow;9;0;(WaintTime", false, 0, 0, 0, {}},
        {"modArrow;9;0;()", false, 0, 0, 0, {}},
        {"modArrow;9;0;(WaintTime)x", false, 0, 0, 0, {}},
        {"modArrow;9;0;PreessStab, FlowStab", false, 0, 0, 0, {}},  // cut at the blank: "PreessStab,"
        {"modArrow;9;0;\"PreessStab, FlowStab\"", true, app::modArrow, 9, 0, {Bits({cndPreessStab, cndFlowStab})}},
        {"modArrow;9;0;WaintTime;extra ignored", true, app::modArrow, 9, 0, {Bits({cndWaintTime})}},
        {"modArrow;9;0;Nonsense", false, 0, 0, 0, {}},
        {"modFeeling;9;0;(HeadStab)(EndStab)", false, 0, 0, 0, {}},
        {"modFeeling;9;0;(a1)", false, 0, 0, 0, {}},
        {"modFeeling;99999999999;0;WaintTime", false, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
        const auto step = ParseStepLine(c.line, settings);
        ASSERT_EQ(step.has_value(), c.ok) << c.line;
        if (!step)
            continue;
        EXPECT_EQ(step->Mode, c.mode) << c.line;
        EXPECT_EQ(step->TimeLimit, c.limit) << c.line;
        EXPECT_EQ(step->Param, c.param) << c.line;
        // Slots past the expected groups must be 0, since RunSteps takes a zero mask as a slot
        // that does not pass.
        for (size_t i = 0; i < GroupSlots; ++i)
            EXPECT_EQ(step->Groups[i], i < c.groups.size() ? c.groups[i] : 0) << c.line << " slot " << i;
    }
}

// Groups beyond the fifth are dropped without failing the line; slot 4 is the last one kept.
TEST(AlgorithmLine, SevenGroupsKeepTheFirstFive) {
    const auto step = ParseStepLine(
        "modLoad;1;0;(PreessStab)(FlowStab)(WaintTime)(CurrentPress)(FlowStandBy)(HeadStab)(EndMiStab)", Settings());
    ASSERT_TRUE(step);
    EXPECT_EQ(step->Groups[4], Bits({cndFlowStandBy}));
}

TEST(AlgorithmFile, CommentsBlankLinesAndWholeFileFailure) {
    const auto& settings = Settings();
    TChannalAlgoritm a;
    std::string error;
    ASSERT_TRUE(a.LoadFromText("# integrity\n; note\n// more\n\n  \t\nmodLoad;60;0;WaintTime\r\nmodBraking 30 5 FlowStab\n",
                               settings, &error))
        << error;
    EXPECT_EQ(a.StepCount(), 2);
    EXPECT_EQ(a.StepIndex, -1);
    EXPECT_EQ(a.State, asIdle);

    // Loads over the two steps from before, so a count of 0 shows that the failed load removed
    // them too.
    EXPECT_FALSE(a.LoadFromText("modLoad;60;0;WaintTime\nmodBraking;-1;0;FlowStab\n", settings, &error));
    EXPECT_EQ(a.StepCount(), 0);  // one bad line empties the whole algorithm
    EXPECT_EQ(error, "строка 2: modBraking;-1;0;FlowStab");
    EXPECT_FALSE(a.LoadFromText("# only comments\n", settings));
    EXPECT_FALSE(a.LoadFromText("", settings));
}

// The last argument adds _r to the name of the integrity file but not to that of the slow-braking
// one.
TEST(AlgorithmFile, ReadsWindows1251FilesFromRejims) {
    testutil::TempDir dir;
    const std::string path = AlgorithmFilePath(dir.Path(), app::modIntegrality, true);
    EXPECT_EQ(path, dir.Path() + "/Rejims/Проверка целостности_r.txt");
    EXPECT_EQ(AlgorithmFilePath(dir.Path(), app::modSlowBraking, true), dir.Path() + "/Rejims/Глубокое торможение.txt");
    EXPECT_EQ(AlgorithmFilePath(dir.Path(), app::modFeeling, false), dir.Path() + "/Rejims/Поиск чувст. тормоза.txt");

    TChannalAlgoritm a;
    // Fails because the file is written only further down.
    EXPECT_FALSE(a.LoadFromFile(path, Settings()));
    std::filesystem::create_directories(dir.File("Rejims"));
    dir.Write("Rejims/Проверка целостности_r.txt",
              platform::Utf8ToCp1251("# Проверка целостности: открыть кран хвоста\r\nmodIntegrality;120;0;EndStandBy\r\n"));
    EXPECT_TRUE(a.LoadFromFile(path, Settings()));
    EXPECT_EQ(a.GetStep(0)->Groups[0], Bits({cndEndStandBy}));
    EXPECT_EQ(a.GetStep(1), nullptr);
    EXPECT_EQ(a.GetStep(-1), nullptr);
}

TEST(AlgorithmState, StartStepsAndStop) {
    platform::ManualClock clock(5000);
    platform::ScopedClock use(clock);
    TChannalAlgoritm a;
    EXPECT_FALSE(a.Start());
    EXPECT_EQ(a.State, asStopped);

    ASSERT_TRUE(a.LoadFromText("modLoad;1;0;WaintTime\nmodBraking;1;0;WaintTime\n", Settings()));
    EXPECT_FALSE(a.IsRunning());  // StepIndex -1
    ASSERT_TRUE(a.Start());
    EXPECT_EQ(a.State, asStarted);
    EXPECT_EQ(a.GetStep(0)->StartTick, 5000u);
    EXPECT_TRUE(a.IsRunning());
    // Start stamps step 0 at 5000 and NextStep stamps step 1 at 5000 + 700 = 5700; RunSteps
    // measures time limits and waits from these ticks.
    clock.Advance(700);
    EXPECT_TRUE(a.NextStep());
    EXPECT_EQ(a.GetStep(1)->StartTick, 5700u);
    EXPECT_FALSE(a.NextStep());  // past the last: cleared
    EXPECT_EQ(a.StepCount(), 0);
    EXPECT_EQ(a.State, asIdle);

    ASSERT_TRUE(a.LoadFromText("modLoad;1;0;WaintTime\n", Settings()));
    a.Start();
    // Set by hand, as RunSteps does when a step exceeds its limit; NextStep must then refuse to
    // advance.
    a.State = asTimedOut;
    EXPECT_FALSE(a.NextStep());
    EXPECT_EQ(a.StepCount(), 1);  // a timed-out algorithm keeps its steps for the report
    EXPECT_TRUE(a.ClearLoaded());
    EXPECT_FALSE(a.ClearLoaded());

    ASSERT_TRUE(a.LoadFromText("modLoad;1;0;WaintTime\n", Settings()));
    a.Stop();
    EXPECT_EQ(a.State, asStopped);
    EXPECT_EQ(a.StepCount(), 0);
}
