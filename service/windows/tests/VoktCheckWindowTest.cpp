// The self-check window offscreen on the demo station's stand model: the
// lists it offers, what a start and an end do to the stand's channels.
#include "servicewin/VoktCheck.h"

#include <gtest/gtest.h>

#include "TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>

#include "app/Settings.h"
#include "stand/Channel.h"
#include "stand/Controller.h"
#include "stand/Vokt.h"

namespace {

// Loads the demo station's settings and stand from one config.ini, and the tests then work the
// self-check window over them by its lists and buttons. Active() flattens the channels' flags,
// controller by controller, so that a test can compare the whole stand before, during and after a
// check. App() has to run before a window is built, and OVIT_SOURCE_DIR has to be set for the
// path.
struct DemoStand {
    app::TVoktSettings settings;
    stand::TVOKT vokt;
    DemoStand() {
        const std::string path = std::string(std::getenv("OVIT_SOURCE_DIR")) + "/station/config.ini";
        settings.Load(path);
        vokt.Load(path);
    }
    std::vector<int> Active() const {
        std::vector<int> flags;
        for (int c = 0; c < vokt.ControllerCount(); ++c)
            for (int k = 0; k < vokt.GetController(c)->ChannelCount(); ++k) flags.push_back(vokt.GetChannel(c, k)->Active);
        return flags;
    }
};

using servicewin_test::App;

TEST(VoktCheckWindow, StartMakesTheChannelTheOnlyActiveOneAndClosingGivesTheRestBack) {
    App();
    DemoStand s;
    // With a channel on beforehand, the last comparison can tell a real restore from simply
    // switching the channels off.
    s.vokt.GetChannel(0, 2)->Active = 1;
    const std::vector<int> before = s.Active();
    {
        servicewin::TfrmVoktCheck w(s.settings, s.vokt, {});
        ASSERT_GT(w.cbDirection->count(), 0);
        EXPECT_FALSE(w.btnLoad->isEnabled());
        w.btnStartStop->click();  // nothing chosen: no start
        EXPECT_EQ(w.btnStartStop->text(), "Начать проверку");

        w.cbDirection->setCurrentIndex(0);
        ASSERT_GT(w.cbChannel->count(), 0);
        EXPECT_EQ(w.cbChannel->itemText(0), "1");
        w.cbChannel->setCurrentIndex(0);
        w.btnStartStop->click();
        EXPECT_EQ(w.btnStartStop->text(), "Завершить проверку");
        EXPECT_TRUE(w.btnLoad->isEnabled());
        EXPECT_FALSE(w.cbDirection->isEnabled());
        // The item's data holds the controller in x and the channel in y, both as stand indexes,
        // unlike the number shown in the list.
        const QPoint checked = w.cbChannel->currentData().toPoint();
        int active = 0;
        // A sum of 1, together with the chosen channel's own flag being 1, means that the other
        // channels are off.
        for (int f : s.Active()) active += f;
        EXPECT_EQ(active, 1);
        EXPECT_EQ(s.vokt.GetChannel(checked.x(), checked.y())->Active, 1);
    }
    // No stop was clicked: the window was destroyed in mid-check at the brace above, so its
    // destruction has to restore the flags.
    EXPECT_EQ(s.Active(), before);
}

TEST(VoktCheckWindow, RefusedOnAChannelWithATrain) {
    App();
    DemoStand s;
    // The callback answers true for whichever channel is asked about, so the start has to be
    // refused.
    servicewin::TfrmVoktCheck w(s.settings, s.vokt, [](int, int) { return true; });
    w.cbDirection->setCurrentIndex(0);
    w.cbChannel->setCurrentIndex(0);
    w.btnStartStop->click();
    EXPECT_EQ(w.btnStartStop->text(), "Начать проверку");
    EXPECT_FALSE(w.btnLoad->isEnabled());
    EXPECT_EQ(w.lblStatus->text(), "На канале поезд: проверка невозможна");
}

}  // namespace
