/*
 * Checks how a channel test takes a stand channel into polling, drives its regulator and lets it
 * go again. The fixture loads a stand with two channels from a temporary file and tests the first
 * of them. No polling thread runs here, so the tests clear SendSetpoints by hand to play its part.
 * Ending a test is therefore seen in two stages: SetMode(modNone) asks for the base pressure, and
 * Release lets the channel go once that has been sent.
 */
#include <gtest/gtest.h>

#include "algo/Diagnostic.h"
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "deskcore/ChannelTest.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace {

class ChannelTestFixture : public ::testing::Test {
protected:
    ChannelTestFixture() {
        // The mode table is shared by the whole process, so it is reset before a test compares
        // targets with it.
        app::ResetModeTable();
        const std::string path = dir_.Write("config.ini",
            "[Controler0]\r\nComPort=2\r\n5Channel=1\r\nAdress=0\r\n"
            "[Controler0_Channel0]\r\nAdr=1\r\n[Controler0_Channel1]\r\nAdr=2\r\n");
        EXPECT_TRUE(stand_.Load(path));
        diag_.Register();
    }
    stand::TChannel& Ch() { return *stand_.GetChannel(0, 0); }

    testutil::TempDir dir_;
    // Declaration order matters: diag_ takes the addresses of settings_ and stand_, and test_ is
    // built from diag_ and stand_, so both must come after them. The last argument, 3.5, is the
    // base pressure expected once a test ends.
    stand::TVOKT stand_;
    app::TVoktSettings settings_;
    algo::TDiagnosticInfo diag_{&settings_, &stand_};
    desk::TChannelTest test_{diag_, stand_, 0, 0, 3.5};
};

TEST_F(ChannelTestFixture, PresentingPutsTheChannelOnThePollingList) {
    EXPECT_EQ(test_.Mode(), -1);
    EXPECT_EQ(test_.BeginTick(), -1);
    EXPECT_EQ(test_.SetMode(app::modPresented), app::modPresented);
    EXPECT_TRUE(test_.IsBusy());
    EXPECT_EQ(Ch().Active.load(), 1);
    EXPECT_GE(test_.BeginTick(), 0);
    EXPECT_EQ(test_.SetMode(app::modLoad), app::modLoad);
    EXPECT_DOUBLE_EQ(Ch().Regulator.Target.load(), app::ModeTarget(app::modLoad));
}

// The base pressure must reach the controller: the channel stays polled
// until the polling thread has sent it.
TEST_F(ChannelTestFixture, EndingKeepsTheChannelPolledUntilTheBasePressureLeft) {
    test_.SetMode(app::modPresented);
    test_.SetMode(app::modBraking);
    test_.Diagnostic = true;
    // Clearing the flag first means that a pending send seen later can only come from ending the
    // test.
    Ch().Regulator.SendSetpoints = 0;

    EXPECT_EQ(test_.SetMode(app::modNone), app::modNone);
    EXPECT_FALSE(test_.Diagnostic);
    EXPECT_EQ(test_.BeginTick(), -1);
    EXPECT_DOUBLE_EQ(Ch().Regulator.Target.load(), 3.5);
    EXPECT_TRUE(test_.Releasing());
    EXPECT_EQ(Ch().Active.load(), 1);

    // This first Release must change nothing, because the setpoint is still waiting to be sent.
    test_.Release();
    EXPECT_EQ(Ch().Active.load(), 1);
    Ch().Regulator.SendSetpoints = 0;  // what the polling thread does once sent
    test_.Release();
    EXPECT_FALSE(test_.Releasing());
    EXPECT_EQ(Ch().Active.load(), 0);
}

// With emulation on there is no send to wait for, so the channel leaves polling without a call to
// Release.
TEST_F(ChannelTestFixture, AnEmulatedStandLetsTheChannelGoAtOnce) {
    stand_.VoktEmul = true;
    test_.SetMode(app::modPresented);
    test_.SetMode(app::modNone);
    EXPECT_FALSE(test_.Releasing());
    EXPECT_EQ(Ch().Active.load(), 0);
}

TEST_F(ChannelTestFixture, PresentingAgainWhileReleasingKeepsTheChannel) {
    test_.SetMode(app::modPresented);
    test_.SetMode(app::modNone);
    ASSERT_TRUE(test_.Releasing());
    test_.SetMode(app::modPresented);
    // With nothing left to send, Release would drop the channel if the earlier ending were still
    // pending. Its staying active shows that presenting again cancelled that.
    Ch().Regulator.SendSetpoints = 0;
    test_.Release();
    EXPECT_EQ(Ch().Active.load(), 1);
    EXPECT_TRUE(test_.IsBusy());
}

// Without a test to end, modNone must leave the regulator alone, so both the send flag and the
// target are compared with their earlier values.
TEST_F(ChannelTestFixture, EndingAnIdleChannelSendsNothing) {
    Ch().Regulator.SendSetpoints = 0;
    const double before = Ch().Regulator.Target.load();
    EXPECT_EQ(test_.SetMode(app::modNone), app::modNone);
    EXPECT_FALSE(test_.Releasing());
    EXPECT_EQ(Ch().Regulator.SendSetpoints.load(), 0);
    EXPECT_DOUBLE_EQ(Ch().Regulator.Target.load(), before);
}

// A refused search must give the operator back the channel's own buttons:
// the flag is what the button grid reads (ComputeControls).
TEST_F(ChannelTestFixture, ARefusedSearchLeavesTheDiagnosticFlagAsItWas) {
    struct Case {
        bool before;
        bool accepted;
        bool after;
    };
    // The third row tells restoring from clearing: a flag that was already set must survive a
    // refused search.
    const Case cases[] = {
        {false, false, false},
        {false, true, true},
        {true, false, true},
        {true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "before=" << c.before << " accepted=" << c.accepted);
        test_.Diagnostic = c.before;
        bool markedWhileStarting = false;
        const bool started = test_.StartSearch([&] {
            // The flag is read inside the callback because it must already be set while the search
            // is starting, even if the start is then refused.
            markedWhileStarting = test_.Diagnostic;
            return c.accepted;
        });
        EXPECT_EQ(started, c.accepted);
        EXPECT_TRUE(markedWhileStarting);
        EXPECT_EQ(test_.Diagnostic, c.after);
    }
}

// Nothing is loaded into this stand, so channel 3, 7 does not exist. SetMode must answer modNone
// instead of the mode asked for.
TEST(ChannelTestMissing, AChannelTheStandDoesNotHaveStaysIdle) {
    stand::TVOKT stand;
    app::TVoktSettings settings;
    algo::TDiagnosticInfo diag(&settings, &stand);
    desk::TChannelTest test(diag, stand, 3, 7, 3.5);
    EXPECT_EQ(test.SetMode(app::modPresented), app::modNone);
    EXPECT_FALSE(test.IsBusy());
}

}  // namespace
