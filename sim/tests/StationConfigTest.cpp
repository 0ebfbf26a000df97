// Reading a station's controllers the way the host does: addresses, ports,
// module controllers. The files are written here in the stations' own form
// (Windows-1251, CR LF).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "sim/StationConfig.h"
#include "sim/testing/StandSim.h"

namespace {

// Binary mode keeps every CR LF byte as stored, so two results can be compared byte for byte. A
// file that can't be opened gives an empty string, not an exception.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// gtest builds a new fixture for each TEST_F, so each test starts with its own directory object.
class StationConfigTest : public ::testing::Test {
protected:
    // Goes through a real file, so the text passes the same path as a station on disk.
    // OddValuesAndEmptyStations calls this repeatedly in one directory and relies on each write
    // replacing the last config.ini.
    sim::TSimStationConfig Load(const std::string& text) {
        sim::testing::WriteStationConfig(dir.Path(), text);
        return sim::LoadStationConfig(dir.Path() + "/config.ini");
    }
    sim::testing::TTempDir dir;
};

}  // namespace

TEST_F(StationConfigTest, AddressesOfFiveChannelAndModuleControllers) {
    auto station = Load(
        "; Станция: два направления\n"
        "[VOKT]\nTimOut=70\n"
        "[Controler0]\nComPort=1\nComSpeed=115200\nAdress=10\n5Channel=1\nChannelNM=2\nDirection=0\n"
        "[Controler0_Channel0]\nAdr=1\n"
        "[Controler0_Channel1]\nAdr=2\nEnabled=0\n"
        "[Controler0_Channel2]\n"
        "[Controler1]\nComPort=2\nAdress=10\nChannelNM=1\nDirection=1\n"
        "[Controler1_Channel0]\nAdr=2\n"
        "[controler1_channel1]\nadr=5\n"
        "[Controler2]\nComPort=1\nAdress=250\n5Channel=1\n"
        "[Controler2_Channel0]\nAdr=255\n");
    // ASSERT, not EXPECT: the indexing below would run past the vector if controllers were
    // missing.
    ASSERT_EQ(station.controllers.size(), 3u);

    const auto& five = station.controllers[0];
    EXPECT_TRUE(five.fiveChannel);
    EXPECT_EQ(five.comSpeed, 115200);
    EXPECT_EQ(five.adress, 10);
    EXPECT_EQ(five.channelNM, -1);  // five-channel controllers have no feed-line channel
    EXPECT_EQ(five.NmAddress(), 0);
    ASSERT_EQ(five.channels.size(), 3u);
    // Address is base plus offset: Adress 10 + Adr 1 = 11. A disabled channel keeps its place in
    // the list and its address, here 12.
    EXPECT_EQ(five.channels[0].address, 11);
    EXPECT_EQ(five.channels[1].address, 12);
    EXPECT_FALSE(five.channels[1].enabled);
    EXPECT_EQ(five.channels[2].adr, 1);  // default offset
    EXPECT_EQ(five.channels[2].address, 11);

    // A module controller's base is 1 whatever the file says.
    const auto& module = station.controllers[1];
    EXPECT_FALSE(module.fiveChannel);
    EXPECT_EQ(module.adress, 1);
    EXPECT_EQ(module.direction, 1);
    ASSERT_EQ(module.channels.size(), 2u);  // section names are case-insensitive
    // Adress=10 is ignored for this controller, so the offsets add to 1: 1 + 2 = 3 and 1 + 5 = 6.
    EXPECT_EQ(module.channels[0].address, 3);
    EXPECT_EQ(module.channels[1].address, 6);
    // ChannelNM=1 picks channels[1], whose address is 6; it is an index, not an offset to add.
    EXPECT_EQ(module.NmAddress(), 6);

    // A base above 200 becomes 1; base + offset wraps at 256.
    const auto& wrapped = station.controllers[2];
    EXPECT_EQ(wrapped.adress, 1);
    // Adress 250 is replaced by 1 first, then 1 + 255 = 256 wraps to 0.
    EXPECT_EQ(wrapped.channels[0].address, 0);

    // Controllers 0 and 2 share port 1, which is listed once.
    EXPECT_EQ(station.Ports(), (std::vector<int>{1, 2}));
}

TEST_F(StationConfigTest, ControllersEndAtTheFirstGap) {
    auto station = Load(
        "[Controler0]\nComPort=3\n[Controler0_Channel0]\nAdr=1\n[Controler0_Channel2]\nAdr=3\n"
        "[Controler2]\nComPort=4\n[Controler2_Channel0]\n");
    ASSERT_EQ(station.controllers.size(), 1u);
    // Channels stop at a gap too: with no Channel1 section, Channel2 is not read.
    EXPECT_EQ(station.controllers[0].channels.size(), 1u);
    EXPECT_EQ(station.Ports(), std::vector<int>{3});
}

TEST_F(StationConfigTest, OddValuesAndEmptyStations) {
    struct Case {
        const char* text;
        size_t controllers;
        int port;
        int firstAddress;
    };
    // Without Adress the base is 1, so a bad Adr falls back to offset 1 and gives 2. Port 258
    // keeps its low byte, 258 - 256 = 2; Adr 0x10 is read as hex, 16 + 1 = 17.
    const Case cases[] = {
        {"[Other]\nx=1\n", 0, 0, 0},
        {"[Controler0]\nComPort=abc\n[Controler0_Channel0]\nAdr=zz\n", 1, 1, 2},  // defaults
        {"[Controler0]\nComPort=258\n[Controler0_Channel0]\nAdr=0x10\n", 1, 2, 17},  // bytes keep 8 bits
        {"[Controler0]\nComPort = 5 \n[Controler0_Channel0]\nAdr= 4\n", 1, 5, 5},     // trimmed
    };
    for (const auto& c : cases) {
        auto station = Load(c.text);
        ASSERT_EQ(station.controllers.size(), c.controllers) << c.text;
        if (c.controllers == 0) continue;
        EXPECT_EQ(station.controllers[0].comPort, c.port) << c.text;
        // at() throws if the channel list is empty, so a lost channel fails the test instead of
        // reading out of bounds.
        EXPECT_EQ(station.controllers[0].channels.at(0).address, c.firstAddress) << c.text;
    }
}

TEST_F(StationConfigTest, TheFileIsNeverWritten) {
    // The host writes ChannelNM back on load; the simulator must leave a
    // station exactly as it found it.
    sim::testing::WriteStationConfig(dir.Path(), "[Controler0]\nComPort=1\n[Controler0_Channel0]\nAdr=1\n");
    // Taken after the write and before the load, so only the load can account for a difference.
    // The text has no ChannelNM, so writing that key back would show.
    std::string before = ReadAll(dir.Path() + "/config.ini");
    sim::LoadStationConfig(dir.Path() + "/config.ini");
    EXPECT_EQ(ReadAll(dir.Path() + "/config.ini"), before);
}

// A missing file must differ from a file without controllers, which loads as an empty station.
TEST_F(StationConfigTest, MissingFileIsAnError) {
    EXPECT_THROW(sim::LoadStationConfig(dir.Path() + "/none.ini"), platform::EFileError);
}
