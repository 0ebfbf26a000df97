#include <gtest/gtest.h>

#include <vector>

#include "platform/Clock.h"
#include "stand/LinkTest.h"
#include "stand/RashTest.h"
#include "stand/StendBy.h"

namespace {

class TrackersTest : public ::testing::Test {
protected:
    TrackersTest() : guard_(clock_) {}
    platform::ManualClock clock_{100000};
    platform::ScopedClock guard_;
};

struct Reported {
    int sent;
    int ok;
    double percent;
};

TEST_F(TrackersTest, LinkTestRunsForItsDurationAndReports) {
    stand::TLinkTest test;
    EXPECT_FALSE(test.Running());
    EXPECT_FALSE(test.Finished());
    EXPECT_DOUBLE_EQ(test.Percent(), 0.0);  // nothing sent: no division

    std::vector<Reported> reports;
    ASSERT_TRUE(test.StartTest(2, 1, [&](int s, int o, double p) { reports.push_back({s, o, p}); }, 5000));
    EXPECT_EQ(test.Channel, 2);
    EXPECT_EQ(test.Controller, 1);
    EXPECT_TRUE(test.Running());
    clock_.Advance(5000);
    EXPECT_TRUE(test.Running());
    clock_.Advance(1);
    EXPECT_FALSE(test.Running());
    EXPECT_TRUE(test.Finished());

    // A silent channel: requests went out, nothing came back.
    test.Report(48, 0);
    test.ClearStart();
    EXPECT_FALSE(test.Finished());
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].sent, 48);
    EXPECT_EQ(reports[0].ok, 0);
    EXPECT_DOUBLE_EQ(reports[0].percent, 0.0);

    test.StartTest(0, 0, nullptr, 1000);
    EXPECT_EQ(test.Sent, 0);
    test.Report(3, 2);  // no handler: just stored
    EXPECT_NEAR(test.Percent(), 66.666666, 1e-5);
}

TEST_F(TrackersTest, WaveReportLifecycle) {
    stand::TStendBy report;
    EXPECT_FALSE(report.IsStandBy());
    EXPECT_FALSE(report.ChangedLongerThan(0));

    report.Update(5000);
    EXPECT_FALSE(report.IsStandBy());  // not acknowledged
    EXPECT_EQ(report.ChangeTime, clock_.NowMs());
    clock_.Advance(3001);
    EXPECT_TRUE(report.ChangedLongerThan(3000));
    EXPECT_FALSE(report.ChangedLongerThan(3001));

    report.SetArmed(true);
    EXPECT_EQ(report.ChangeTime, 0u);
    clock_.Advance(15000);
    EXPECT_FALSE(report.IsStandBy());
    clock_.Advance(1);
    EXPECT_TRUE(report.IsStandBy());
    report.Update(5000);               // the same wave time changes nothing
    EXPECT_TRUE(report.IsStandBy());
    report.Update(6200);               // a new wave disarms
    EXPECT_FALSE(report.Armed);
    EXPECT_FALSE(report.IsStandBy());

    report.SetArmed(true);
    report.Update(-1);                 // the block has no wave: reset
    EXPECT_FALSE(report.Armed);
    EXPECT_EQ(report.WaveTime, -1);

    report.Force();                    // asked to forget at once
    EXPECT_TRUE(report.IsStandBy());
    report.Update(700);
    EXPECT_FALSE(report.Forced);
    EXPECT_FALSE(report.IsStandBy());
}

// The operator resets a wave while a reading of it is still on its way:
// that reading must not bring the wave back, a new wave must.
TEST_F(TrackersTest, AReadingOnItsWayDoesNotUndoAForcedReset) {
    stand::TStendBy report;
    report.Update(5000);
    report.Force();
    report.Update(5000);               // sent before the block was told
    EXPECT_EQ(report.WaveTime, -1);
    EXPECT_TRUE(report.IsStandBy());   // the reset still goes out

    report.Update(6200);               // a wave after the reset
    EXPECT_EQ(report.WaveTime, 6200);
    EXPECT_FALSE(report.IsStandBy());

    // Once the block confirmed the reset, the same time again is the
    // block's own report and shows.
    report.Force();
    report.Reset();
    report.Update(6200);
    EXPECT_EQ(report.WaveTime, 6200);
}

TEST_F(TrackersTest, ArmingTwiceKeepsTheFirstArmTime) {
    stand::TStendBy report;
    report.Update(5000);
    report.SetArmed(true);
    clock_.Advance(10000);
    report.SetArmed(true);
    clock_.Advance(5001);
    EXPECT_TRUE(report.IsStandBy());
}

TEST(RashTest, CountsClearStatusBits) {
    struct Case { int status; int address; int missing; };
    const Case cases[] = {
        {0x01, 1, 0}, {0x02, 1, 1}, {0x02, 2, 0}, {0x80, 8, 0}, {0x7F, 8, 1},
        {0xFF, 0, 1}, {0xFF, 9, 1}, {0xFF, -3, 1}, {0x00, 3, 1},
    };
    for (const Case& c : cases) {
        stand::TRashTest rash;
        rash.Count(c.status, c.address);
        EXPECT_EQ(rash.Total, 1);
        EXPECT_EQ(rash.Missing, c.missing) << c.status << " " << c.address;
        rash.Reset();
        EXPECT_EQ(rash.Total + rash.Missing, 0);
    }
}

}  // namespace
