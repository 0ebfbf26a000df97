/*
 * Tests the self-check of one channel: the plan of pressures and waits for each action, the loss
 * text, and the running check itself. Start takes over the stand by leaving only the checked
 * channel active, SetPressure sends set-points through the supplied function, and End or the
 * destructor puts the activity flags back. The fixture records the set-points instead of driving a
 * regulator, so the tests can compare both the flags and what was sent.
 */
#include "service/SelfCheck.h"

#include <gtest/gtest.h>

#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"

namespace {

using service::TCheckAction;

TEST(SelfCheckPlan, StepsAndWaitsOfEachAction) {
    struct Case {
        TCheckAction action;
        std::vector<std::pair<double, int>> steps;
        bool measure;
    };
    const Case cases[] = {
        {TCheckAction::Testing, {{0.0, 1000}, {0.5, 0}}, false},
        {TCheckAction::Load, {{0.2, 15000}, {0.5, 22000}}, true},
        {TCheckAction::Break, {{0.44, 10000}}, true},
        {TCheckAction::FurLought, {{0.5, 10000}}, true},
    };
    for (const Case& c : cases) {
        // Charge is 0.5 and brake 0.44, so the expected steps show which one an action uses: Break
        // holds 0.44 and FurLought 0.5.
        const service::TCheckPlan plan = service::CheckPlan(c.action, 0.5, 0.44);
        ASSERT_EQ(plan.Steps.size(), c.steps.size()) << int(c.action);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            EXPECT_DOUBLE_EQ(plan.Steps[i].PressureMpa, c.steps[i].first) << int(c.action);
            EXPECT_EQ(plan.Steps[i].WaitMs, c.steps[i].second) << int(c.action);
        }
        EXPECT_EQ(plan.Message, c.measure ? "Произвести замер давления" : "") << int(c.action);
    }
}

TEST(SelfCheckPlan, LinkLossRoundsHalvesToEven) {
    // The loss is 100 minus the quality. 2.5 goes down to 2 and 3.5 up to 4; rounding halves up
    // would give 3 for the first.
    EXPECT_EQ(service::LossText(97.5), "Коэффициент потери данных 2%.");
    EXPECT_EQ(service::LossText(100.0), "Коэффициент потери данных 0%.");
    EXPECT_EQ(service::LossText(96.5), "Коэффициент потери данных 4%.");
}

// Two controllers of three channels; channel (0,1) and (1,2) active at first.
struct Stand {
    stand::TVOKT vokt;
    std::vector<std::pair<std::pair<int, int>, stand::TTargetRequest>> sent;
    Stand() {
        for (int c = 0; c < 2; ++c) {
            auto controller = std::make_unique<stand::TController>();
            for (int k = 0; k < 3; ++k) controller->Channels.push_back(std::make_unique<stand::TChannel>());
            vokt.Controllers.push_back(std::move(controller));
        }
        vokt.GetChannel(0, 1)->Active = 1;
        vokt.GetChannel(1, 2)->Active = 1;
    }
    // Flattens the flags by controller, then channel, so channel k of controller c stands at c * 3
    // + k.
    std::vector<int> Active() const {
        std::vector<int> flags;
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < 3; ++k) flags.push_back(vokt.GetChannel(c, k)->Active);
        return flags;
    }
    // The returned function keeps a pointer to this Stand, so the Stand must outlive the check
    // that uses it.
    service::TSelfCheck::SetTargetFn Recorder() {
        return [this](int c, int k, const stand::TTargetRequest& r) { sent.push_back({{c, k}, r}); };
    }
};

TEST(SelfCheck, OnlyTheCheckedChannelIsActiveAndEndingRestoresTheRest) {
    Stand s;
    const std::vector<int> before = s.Active();
    service::TSelfCheck check(s.vokt, {}, s.Recorder());
    ASSERT_EQ(check.Start({1, 0}, "0,5", "0,06"), "");
    // Index 3 is channel (1, 0), which was off before; the two channels that were on are now off.
    EXPECT_EQ(s.Active(), (std::vector<int>{0, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(s.vokt.GetChannel(1, 0)->Pid.RunEnable);
    EXPECT_DOUBLE_EQ(check.ChargePressure(), 0.5);
    // The second typed figure is the drop, not the brake pressure: 0.5 - 0.06 = 0.44. The
    // tolerance covers binary rounding.
    EXPECT_NEAR(check.BrakePressure(), 0.44, 1e-12);
    check.End();
    EXPECT_EQ(s.Active(), before);
    EXPECT_FALSE(check.Running());
}

TEST(SelfCheck, ClosingTheWindowEndsTheCheck) {
    Stand s;
    const std::vector<int> before = s.Active();
    {
        // The inner block destroys the check without calling End, so the destructor alone has to
        // restore the flags.
        service::TSelfCheck check(s.vokt, {}, s.Recorder());
        ASSERT_EQ(check.Start({0, 2}, "0.5", "0.06"), "");
    }
    EXPECT_EQ(s.Active(), before);
}

TEST(SelfCheck, PressuresAreMegapascalsWhateverTheDisplayUnit) {
    Stand s;
    service::TSelfCheck check(s.vokt, {}, s.Recorder());
    ASSERT_EQ(check.Start({0, 0}, "0,5", "0,06"), "");
    check.SetPressure(check.ChargePressure());
    check.SetPressure(check.BrakePressure());
    ASSERT_EQ(s.sent.size(), 2u);
    EXPECT_EQ(s.sent[0].first, std::make_pair(0, 0));
    // Megapascals are multiplied by 10 for the stand: 0.5 becomes 5.0 and 0.44 becomes 4.4.
    EXPECT_DOUBLE_EQ(s.sent[0].second.Target, 5.0);
    EXPECT_NEAR(s.sent[1].second.Target, 4.4, 1e-9);
    EXPECT_DOUBLE_EQ(s.sent[1].second.RiseRate, 0.2);
    EXPECT_FALSE(s.sent[1].second.Keep);
}

TEST(SelfCheck, RefusedWithATrainOrAMissingChannel) {
    Stand s;
    const std::vector<int> before = s.Active();
    service::TSelfCheck check(
        s.vokt, [](int c, int k) { return c == 0 && k == 1; }, s.Recorder());
    // Both refusals must come before any flag is changed, as the comparison with the earlier state
    // shows.
    EXPECT_EQ(check.Start({0, 1}, "0,5", "0,06"), "На канале поезд: проверка невозможна");
    EXPECT_EQ(check.Start({5, 0}, "0,5", "0,06"), "Канал не найден");
    EXPECT_FALSE(check.Running());
    EXPECT_EQ(s.Active(), before);
    check.SetPressure(0.5);  // nothing checked: nothing sent
    EXPECT_TRUE(s.sent.empty());
}

}  // namespace
