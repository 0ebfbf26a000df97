/*
 * Checks how a stand is built from its ini file: Load() reads general settings, then controllers
 * and their channels by consecutive section numbers, stopping at the first gap. Impossible values
 * get defaults, and the address of a channel is its Adr added to the base of its controller.
 * Loading can also write to the file, since a module controller gets its ChannelNM stored there.
 */
#include <gtest/gtest.h>

#include "../../curves/tests/TestIni.h"
#include "platform/Ini.h"
#include "stand/Vokt.h"

namespace {

using stand::TVOKT;
using testutil::TempDir;
using testutil::WriteIni;

TEST(StandLoad, ControllersChannelsAndAddresses) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[VOKT]\nTimOutRepeat=40\nCountRepeat=2\n"
        "[DefaultSetting]\nUse=1\nKrt_WindowFiltr=3\n"
        "[Controler0]\nComPort=3\nComSpeed=115200\nAdress=10\nDirection=1\n"
        "[Controler0_Channel0]\nAdr=2\nWay=4\nChannelWay=4,5\nMoveDownError=-0,4\n"
        "[Controler0_Channel1]\nAdr=3\nEnabled=0\nVisible=0\n"
        "[Controler0_Channel3]\nAdr=9\n"
        "[Controler1]\nComPort=3\n5Channel=1\nAdress=20\n"
        "[Controler1_Channel0]\nAdr=1\n"
        "[Controler1_Channel1]\nAdr=240\n"
        "[Controler3]\nComPort=4\n"
        "[NetConnect]\nIPVoktPort=1500\n");
    TVOKT stand;
    ASSERT_TRUE(stand.Load(path));
    EXPECT_EQ(stand.ConfigPath, path);
    EXPECT_EQ(stand.TimOutRepeat, 40);
    EXPECT_EQ(stand.CountRepeat, 2);
    // TimOut is absent from the file, so 70 is the default.
    EXPECT_EQ(stand.TimOut, 70);
    EXPECT_TRUE(stand.DefParams.Use);
    EXPECT_EQ(stand.DefParams.KrtWindow, 3);
    EXPECT_EQ(stand.Net.Port, 1500);

    ASSERT_EQ(stand.ControllerCount(), 2);  // Controler3 is behind a gap
    const stand::TController& modules = *stand.GetController(0);
    EXPECT_EQ(modules.ComPort, 3);
    EXPECT_EQ(modules.ComSpeed, 115200);
    EXPECT_EQ(modules.Adress, 1);           // modules: base 1 whatever the file says
    EXPECT_EQ(modules.FiveChannel, 0);
    EXPECT_EQ(modules.Direction, 1);
    ASSERT_EQ(modules.ChannelCount(), 2);   // Channel3 is behind a gap
    const stand::TChannel& first = *modules.GetChannel(0);
    EXPECT_EQ(first.Address(), 3);
    EXPECT_EQ(first.Way, 4);
    EXPECT_TRUE(first.ChannelWays.Contains(5));
    // The comma is read as a decimal point and the sign is dropped.
    EXPECT_DOUBLE_EQ(first.MoveDownError, 0.4);
    EXPECT_EQ(first.PressDevice.WindowSize, 3);  // from DefaultSetting
    EXPECT_FALSE(modules.GetChannel(1)->Enabled);
    EXPECT_FALSE(modules.GetChannel(1)->Visible);
    EXPECT_EQ(modules.GetChannel(2), nullptr);

    const stand::TController& five = *stand.GetController(1);
    EXPECT_EQ(five.FiveChannel, 1);
    EXPECT_EQ(five.Adress, 20);
    EXPECT_EQ(five.ChannelNM, -1);
    EXPECT_EQ(five.GetChannel(0)->Address(), 21);
    EXPECT_EQ(five.GetChannel(1)->Address(), 4);  // 20 + 240, modulo 256

    // The module controller's ChannelNM is written back; the other's is not.
    platform::TIniFile back(path);
    EXPECT_TRUE(back.ValueExists("Controler0", "ChannelNM"));
    EXPECT_EQ(back.ReadInteger("Controler0", "ChannelNM", 7), -1);
    EXPECT_FALSE(back.ValueExists("Controler1", "ChannelNM"));
    // The base address 1 is used in memory; the 10 in the file is left alone.
    EXPECT_EQ(back.ReadString("Controler0", "Adress", ""), "10");
}

TEST(StandLoad, ImpossibleValuesGetDefaults) {
    TempDir dir;
    const std::string path = WriteIni(dir,
        "[Controler0]\nComPort=300\n5Channel=1\nAdress=256\n"
        "[Controler0_Channel0]\nAdr=999\nMoveDownError=abc\n"
        "[Controler0_Channel1]\nAdr=-1\n"
        "[Controler1]\nComPort=0\n5Channel=1\nAdress=201\n"
        "[Controler2]\n5Channel=1\nAdress=200\n");
    TVOKT stand;
    ASSERT_TRUE(stand.Load(path));
    ASSERT_EQ(stand.ControllerCount(), 3);
    struct Case { int controller; int port; int adress; };
    // Ports 300 and 0 and a port that is not given become 1. A five-channel controller keeps the
    // address 200, while 201 and 256 are replaced by 1.
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {2, 1, 200}};
    for (const Case& c : cases) {
        EXPECT_EQ(stand.GetController(c.controller)->ComPort, c.port) << c.controller;
        EXPECT_EQ(stand.GetController(c.controller)->Adress, c.adress) << c.controller;
    }
    EXPECT_EQ(stand.GetChannel(0, 0)->Adr, 1);
    EXPECT_EQ(stand.GetChannel(0, 1)->Adr, 1);
    EXPECT_DOUBLE_EQ(stand.GetChannel(0, 0)->MoveDownError, 0.3);
}

TEST(StandLoad, MissingFileOrNoControllers) {
    TempDir dir;
    TVOKT stand;
    EXPECT_FALSE(stand.Load(dir.File("none.ini")));
    // On a new stand a failed load leaves ConfigPath empty, whereas a readable file without
    // controllers counts as loaded and gives an empty stand.
    EXPECT_TRUE(stand.ConfigPath.empty());
    EXPECT_TRUE(stand.Load(WriteIni(dir, "[VOKT]\n")));
    EXPECT_EQ(stand.ControllerCount(), 0);
    EXPECT_EQ(stand.GetController(0), nullptr);
    // Indexes out of range give null, negative ones included, so callers have to check.
    EXPECT_EQ(stand.GetChannel(-1, 0), nullptr);
}

TEST(StandLoad, ReloadReplacesTheControllers) {
    TempDir dir;
    TVOKT stand;
    // Different file names keep the second text from replacing the first in the shared directory.
    ASSERT_TRUE(stand.Load(WriteIni(dir, "[Controler0]\n[Controler1]\n", "a.ini")));
    ASSERT_TRUE(stand.Load(WriteIni(dir, "[Controler0]\nComPort=7\n", "b.ini")));
    // The second load replaces the two controllers of the first instead of adding to them.
    ASSERT_EQ(stand.ControllerCount(), 1);
    EXPECT_EQ(stand.GetController(0)->ComPort, 7);
}

TEST(StandLoad, ReadOnlyFileStillLoads) {
    TempDir dir;
    const std::string path = WriteIni(dir, "[Controler0]\n[Controler0_Channel0]\n");
    // Without write permission on the directory nothing can be created or renamed in it. Load()
    // normally stores ChannelNM for a module controller such as this one, and has to succeed even
    // if that is not possible.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    TVOKT stand;
    EXPECT_TRUE(stand.Load(path));
    EXPECT_EQ(stand.ControllerCount(), 1);
}

}  // namespace
