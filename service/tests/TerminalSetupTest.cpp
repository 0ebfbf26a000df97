/*
 * Checks the texts of the controller setup page: the two choice lists and the view of a chosen
 * controller and channel. Both tests load the same two-controller configuration from a temporary
 * ini file, so addresses and tracks pass through the stand's real loader before they are shown.
 */
#include "service/TerminalSetup.h"

#include <gtest/gtest.h>

#include "../../curves/tests/TestIni.h"
#include "stand/Vokt.h"

namespace {

// A five-channel device at 48 on COM1 and a module controller on COM2 whose
// channels are addressed 1 + their offset.
struct SetupStand {
    SetupStand() {
        // The second channel of controller 0 has no Way, which gives the view a channel without a
        // track.
        const std::string path = testutil::WriteIni(dir,
            "[Controler0]\nComPort=1\nAdress=48\n5Channel=1\n"
            "[Controler0_Channel0]\nAdr=0\nWay=1\nChannelWay=1,2,3\n"
            "[Controler0_Channel1]\nAdr=1\nChannelWay=1,2,3\n"
            "[Controler1]\nComPort=2\nAdress=1\n5Channel=0\n"
            "[Controler1_Channel0]\nAdr=1\nWay=4\n"
            "[Controler1_Channel1]\nAdr=2\nWay=5\n"
            "[Controler1_Channel2]\nAdr=3\nWay=6\n");
        EXPECT_TRUE(stand.Load(path));
    }
    testutil::TempDir dir;
    stand::TVOKT stand;
};

TEST(TerminalSetup, ListsNameControllersAndTheirChannels) {
    SetupStand s;
    EXPECT_EQ(service::SetupControllerItems(s.stand),
              (std::vector<std::string>{"[0]Контроллер 0", "[1]Контроллер 1"}));
    // Channels are named by their place in the list, counted from 1, not by their address.
    EXPECT_EQ(service::SetupChannelItems(s.stand, 0), (std::vector<std::string>{"Канал 1", "Канал 2"}));
    EXPECT_EQ(service::SetupChannelItems(s.stand, 1).size(), 3u);
    // An index past the end and -1, the value for no selection, both give an empty list.
    EXPECT_TRUE(service::SetupChannelItems(s.stand, 2).empty());
    EXPECT_TRUE(service::SetupChannelItems(s.stand, -1).empty());
    EXPECT_TRUE(service::SetupControllerItems(stand::TVOKT{}).empty());
}

TEST(TerminalSetup, ChoosingShowsPortAddressChannelAndTrack) {
    SetupStand s;
    // One channel is switched on so that both values of Active are seen.
    s.stand.GetChannel(1, 2)->Active = 1;
    struct Case {
        int controller, channel;
        bool hasChannel, active;
        const char *port, *address, *number, *track;
    };
    // An address is the controller's base plus the channel's own: 48 + 1 = 49, and 1 + 3 = 4 on
    // the module controller. A bad channel index still shows the controller's port and base
    // address; a bad controller index leaves every text empty.
    const Case cases[] = {
        {0, 0, true, false, "№ порта: 1", "Адрес: 48", "1", "1"},
        {0, 1, true, false, "№ порта: 1", "Адрес: 49", "2", "не задан"},
        {1, 2, true, true, "№ порта: 2", "Адрес: 4", "3", "6"},
        // The controller alone: its base address, no channel to switch.
        {0, -1, false, false, "№ порта: 1", "Адрес: 48", "", ""},
        {1, 7, false, false, "№ порта: 2", "Адрес: 1", "", ""},
        {5, 0, false, false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        const service::TSetupView v = service::SetupView(s.stand, c.controller, c.channel);
        // Names the failing case as controller:channel in the test output.
        const std::string at = std::to_string(c.controller) + ":" + std::to_string(c.channel);
        EXPECT_EQ(v.HasChannel, c.hasChannel) << at;
        EXPECT_EQ(v.Active, c.active) << at;
        EXPECT_EQ(v.Port, c.port) << at;
        EXPECT_EQ(v.Address, c.address) << at;
        EXPECT_EQ(v.Channel, c.number) << at;
        EXPECT_EQ(v.Track, c.track) << at;
    }
}

}  // namespace
