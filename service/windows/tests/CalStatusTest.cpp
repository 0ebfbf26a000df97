// The calibration frame offscreen over a stand model without ports.
#include "servicewin/CalStatus.h"

#include <gtest/gtest.h>

#include "TestApp.h"

#include <QApplication>
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"
#include "testutil/TempDir.h"

namespace {

using servicewin_test::App;

// Builds an in-memory stand of one controller with two channels and drives the calibration frame
// of channel 1 through its buttons and a direct ChannelUpdated call. A click on btnCalibrate shows
// both bars, locks the controls and turns the channel's correlator off. The next update then
// commands the first target. btnStop has to undo the display and the locks, turn the correlator on
// again and leave the set-point at 0.
TEST(CalStatus, RunShowsBothBarsAndStopLetsThePipeDown) {
    App();
    stand::TVOKT vokt;
    auto controller = std::make_unique<stand::TController>();
    for (int k = 0; k < 2; ++k) controller->Channels.push_back(std::make_unique<stand::TChannel>());
    vokt.Controllers.push_back(std::move(controller));
    testutil::TempDir dir;
    stand::TChannel& channel = *vokt.GetChannel(0, 1);
    // Not zero, so the 0 seen after the first update can only come from the frame.
    channel.Regulator.Target = 3.0;

    servicewin::TcalStatus frame(vokt, 0, 1, dir.File("config.ini"));
    EXPECT_EQ(frame.objectName(), "Cal0_1");
    EXPECT_TRUE(frame.btnCalibrate->isEnabled());
    EXPECT_FALSE(frame.btnSave->isEnabled());
    EXPECT_TRUE(frame.pbPoints->isHidden());

    frame.btnCalibrate->click();
    EXPECT_FALSE(frame.pbPoints->isHidden());
    EXPECT_FALSE(frame.pbState->isHidden());
    EXPECT_FALSE(frame.btnCalibrate->isEnabled());
    EXPECT_FALSE(frame.cbLoad->isEnabled());
    EXPECT_FALSE(channel.PressDevice.Correlator.Enabled);
    frame.ChannelUpdated(0, 1);  // the first target, 0, is commanded
    EXPECT_DOUBLE_EQ(channel.Regulator.Target, 0.0);

    // The target is already 0 here, so without this value the check after the stop would pass even
    // if btnStop left the set-point alone.
    channel.Regulator.Target = 2.0;
    frame.btnStop->click();
    EXPECT_DOUBLE_EQ(channel.Regulator.Target, 0.0);
    EXPECT_TRUE(frame.pbPoints->isHidden());
    EXPECT_TRUE(frame.btnCalibrate->isEnabled());
    EXPECT_TRUE(channel.PressDevice.Correlator.Enabled);
}

}  // namespace
