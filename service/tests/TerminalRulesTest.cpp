/*
 * Checks the rules behind the terminal's controls without any window: parsing a typed set-point,
 * preset captions, the ramp, the link that borrows the stand's hooks, and the panel's rows. The
 * link and panel tests share LinkStand, whose handlers play the main window and record what
 * reaches them. The link tests follow the order connect, drive, disconnect, then poll until
 * released.
 */
#include "service/TerminalRules.h"

#include <gtest/gtest.h>

#include "stand/Vokt.h"

namespace {

TEST(TerminalRules, SetPressureChecksTheTyping) {
    struct Case {
        int unit;
        const char *press, *up, *down;
        bool ok;
        double target;
    };
    // Unit 0 is atmospheres and unit 1 MPa, and the target comes out in atmospheres. Refused are
    // empty or non-numeric fields, a negative pressure, a step of zero and a pressure of 50.
    const Case cases[] = {
        {0, "5,2", "0,3", "0,3", true, 5.2}, {0, "5.2", "0.3", "0.3", true, 5.2},
        {1, "0,5", "0,3", "0,3", true, 5.0},  // 0.5 MPa in atmospheres
        {0, "", "0,3", "0,3", false, 0},     {0, "5", "x", "0,3", false, 0},
        {0, "5", "0,3", "", false, 0},       {0, "-1", "0,3", "0,3", false, 0},
        {0, "5", "0", "0,3", false, 0},      {0, "50", "0,3", "0,3", false, 0},
    };
    for (const Case& c : cases) {
        const service::TSetPressure got = service::ParseSetPressure(c.unit, c.press, c.up, c.down);
        EXPECT_EQ(got.Error.empty(), c.ok) << c.press << " " << c.up << " " << c.down;
        if (!c.ok) {
            // One message serves every refusal, whichever field caused it.
            EXPECT_EQ(got.Error, "Не корректные данные");
            continue;
        }
        EXPECT_NEAR(got.Request.Target, c.target, 1e-6) << c.press;
        // An accepted request is fast and kept, with correction left on.
        EXPECT_TRUE(got.Request.Fast);
        EXPECT_TRUE(got.Request.Keep);
        EXPECT_FALSE(got.Request.NoCorrection);
    }
}

TEST(TerminalRules, PresetsFollowTheUnit) {
    EXPECT_EQ(service::PresetCaptions(0), (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
    // The same seven presets in MPa are ten times smaller and written with a decimal comma.
    EXPECT_EQ(service::PresetCaptions(1),
              (std::vector<std::string>{"0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6"}));
    EXPECT_EQ(service::UnitStep(2), 1.0);
}

TEST(TerminalRules, RampRisesHoldsAtMaxFallsAndHoldsAtMin) {
    // The direction lives with the caller: RampTick turns it round at each limit, so this variable
    // must be passed again on every tick.
    bool rampUp = true;
    double press = 1.0;
    std::vector<double> applied;
    int holds = 0;
    // Up 0,3 from 1,0: 1,3 ... 5,8, then 6,1 is applied as 6,0 and held.
    while (true) {
        const service::TRampStep step = service::RampTick(press, 1.0, 6.0, 0.3, 0.5, rampUp);
        press = step.Press;
        applied.push_back(press);
        if (step.Hold) {
            ++holds;
            // The first hold is at the maximum and the second at the minimum, which makes one full
            // cycle.
            if (holds == 2) break;
        }
    }
    ASSERT_GE(applied.size(), 17u);
    EXPECT_NEAR(applied[0], 1.3, 1e-9);
    // Sixteen steps of 0.3 from 1.0 give 5.8; the next would be 6.1, past the limit.
    EXPECT_NEAR(applied[15], 5.8, 1e-9);
    // Compared exactly, since a clamped value is the limit itself and not a sum of steps.
    EXPECT_DOUBLE_EQ(applied[16], 6.0);
    EXPECT_NEAR(applied[17], 5.5, 1e-9);
    EXPECT_DOUBLE_EQ(applied.back(), 1.0);
    // Two turns, one at each limit, leave the direction upward again.
    EXPECT_TRUE(rampUp);
}

// The handlers capture this, so an instance must stay where it was built.
struct LinkStand {
    LinkStand() {
        auto c = std::make_unique<stand::TController>();
        for (int i = 0; i < 2; ++i) c->Channels.push_back(std::make_unique<stand::TChannel>());
        Stand.Controllers.push_back(std::move(c));
        Stand.SetOnStatusText([this](const std::string& t) { mainWindowSaw = t; });
        Stand.SetOnCommandReply([this](int) { ++mainReplies; });
    }
    stand::TChannel& Channel(int k) { return *Stand.GetChannel(0, k); }
    stand::TVOKT Stand;
    std::string mainWindowSaw;
    int mainReplies = 0;
};

// A channel subscriber is a plain function, so its state comes through the owner pointer, here a
// counter.
bool CountUpdate(void* owner, int, int) {
    ++*static_cast<int*>(owner);
    return true;
}

TEST(TerminalLink, HooksSwapWhileOpenAndComeBackOnClose) {
    LinkStand s;
    int updates = 0;
    std::string terminalSaw;
    {
        service::TTerminalLink link(s.Stand, 0.0);
        link.Connect({[](int) {}, [](int, int, int) {}, [&](const std::string& t) { terminalSaw = t; }, &CountUpdate,
                      nullptr, &updates});
        // Switched on here so that the zero checked after closing shows the link has cleared it.
        s.Stand.SetReadStatus(true);
        s.Stand.SetStatusText("Радиосервер не отвечает");
        EXPECT_EQ(terminalSaw, "Радиосервер не отвечает");
        // While the link is open the main window's own status handler hears nothing.
        EXPECT_EQ(s.mainWindowSaw, "");
        s.Stand.UpdateChannel(0, 0, 0, 0, 0);
        EXPECT_EQ(updates, 1);
    }  // closing
    s.Stand.SetStatusText("Нет связи с радиосервером");
    EXPECT_EQ(s.mainWindowSaw, "Нет связи с радиосервером");
    EXPECT_EQ(terminalSaw, "Радиосервер не отвечает");
    // The status handler comes back, while the command-reply and block-identity hooks are left
    // empty, although LinkStand had set the first of them.
    EXPECT_FALSE(s.Stand.OnCommandReply);
    EXPECT_FALSE(s.Stand.OnBlockIdentity);
    EXPECT_EQ(s.Stand.ReadStatus, 0);
    s.Stand.UpdateChannel(0, 1, 0, 0, 0);
    // Still 1: the subscriber was removed on closing, so this second update did not reach it.
    EXPECT_EQ(updates, 1);
}

TEST(TerminalLink, ClosingLeavesDrivenChannelsAtTheBasePressure) {
    LinkStand s;
    // The channels start in opposite states, to tell one the terminal switched on from one that
    // was already on.
    s.Channel(0).Active = 0;
    s.Channel(1).Active = 1;
    // The base pressure is 0.5, and the callback reports a train on channel 1 only.
    auto link = std::make_unique<service::TTerminalLink>(s.Stand, 0.5, [](int, int k) { return k == 1; });
    link->Connect({});
    stand::TTargetRequest six;
    six.Target = 6.0;
    six.Keep = true;
    link->SetActive(0, 0, true);
    link->SetTarget(0, 0, six);
    link->SetTarget(0, 1, six);  // a channel with a train: its test owns it afterwards
    s.Channel(0).Regulator.SendSetpoints = 0;  // the polling thread sent 6
    link->Disconnect();
    EXPECT_DOUBLE_EQ(s.Channel(0).Regulator.Target, 0.5);
    EXPECT_DOUBLE_EQ(s.Channel(1).Regulator.Target, 6.0);
    // Switched on by the terminal: polled until the base pressure has left.
    EXPECT_TRUE(link->Releasing());
    // Still on, because an inactive channel would not be polled and the base pressure would never
    // go out.
    EXPECT_EQ(s.Channel(0).Active, 1);
    // Clearing the flag plays the polling thread sending the base pressure.
    s.Channel(0).Regulator.SendSetpoints = 0;
    // Releasing does more than report: this call switches the channel off, so Active has to be
    // read after it.
    EXPECT_FALSE(link->Releasing());
    EXPECT_EQ(s.Channel(0).Active, 0);
    EXPECT_EQ(s.Channel(1).Active, 1);
}

}  // namespace

#include "service/TerminalPanel.h"

namespace {

TEST(TerminalPanel, RowsFollowTheOptionAndTheUnit) {
    LinkStand s;
    s.Channel(1).Way = 4;
    s.Channel(1).ChannelWays.Add(4);
    s.Channel(1).ChannelWays.Add(5);
    s.Channel(1).PressDevice.LastValue = 5.0;
    s.Channel(1).RashTest.Total = 12;
    s.Channel(1).RashTest.Missing = 2;
    // The flag picks the PID set of columns or the flow-loss set, so one index means different
    // things in each.
    EXPECT_EQ(service::PanelCaptions(true)[10], "Связь");
    EXPECT_EQ(service::PanelCaptions(false)[8], "E расх");

    service::TPanelView view;
    view.Unit = 1;  // МПа
    view.Filtered = false;
    service::TPanelRows rows = service::PanelValues(s.Stand, 0, 1, view, 0);
    EXPECT_EQ(rows[0], "2");
    EXPECT_EQ(rows[1], "4 (4;5)");
    // 5.0 atmospheres shown as 0.5 MPa, with four decimals.
    EXPECT_EQ(rows[6], "0,5000");
    view.PidView = false;
    view.RashSince = 1000;
    rows = service::PanelValues(s.Stand, 0, 1, view, 31500);
    EXPECT_EQ(rows[8], "2");
    // 31500 - 1000 = 30500 ms, shown as 30 whole seconds.
    EXPECT_EQ(rows[9], "30");
    EXPECT_EQ(rows[10], "12");
    // A channel that does not exist yields blank cells, so the row can still be indexed.
    EXPECT_EQ(service::PanelValues(s.Stand, 0, 7, view, 0)[0], "");
}

}  // namespace
