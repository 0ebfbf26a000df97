// Scenario files: reading them, refusing bad ones with a message that says
// where, and putting their trains on the stand's channels, in process and in
// the standsim program.
#include "TwoControllers.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/Process.h"
#include "sim/Control.h"
#include "sim/Conversions.h"
#include "sim/Scenario.h"
#include "sim/SimStand.h"
#include "sim/testing/StandSim.h"

namespace {

using simtest::TwoControllers;

// Turns a parse into a string that can be compared: the text of the refusal, or "(accepted)",
// which none of the expected messages begins with. An exception of another type passes through and
// fails the test.
std::string ErrorOf(const std::string& text) {
    try {
        sim::ParseScenario(text, "test.ini");
    } catch (const sim::EScenarioError& e) {
        return e.what();
    }
    return "(accepted)";
}

// ExecuteControl can come back without an answer. "(none)" keeps that case apart from an "ok" or
// "error" line.
std::string Control(sim::TSimStand& stand, const std::string& line) {
    return sim::ExecuteControl(stand, sim::SplitWords(line)).value_or("(none)");
}

// A std::string must not be built from a null pointer, so an unset variable becomes an empty
// string, which the callers take as a reason to skip.
std::string SourceDir() {
    const char* source = std::getenv("OVIT_SOURCE_DIR");
    return source ? source : "";
}

}  // namespace

TEST(Scenario, ReadsSectionsKeysAndComments) {
    // One text carries the variations the reader has to bear: a byte order mark, CRLF and LF line
    // ends, both comment signs, keys in other letter case, a decimal comma, blanks inside the
    // brackets, a hexadecimal address and the different ways to name a channel.
    const std::string text =
        "\xEF\xBB\xBF# every channel\r\n"
        "[All]\r\n"
        "wagons = 40\r\n"
        "Leak=55,5\r\n"
        "\r\n"
        "; a sensitive brake on one channel\r\n"
        "[Channel 11]\r\n"
        "SensitiveBrake = 23\r\n"
        "WaveSpeed = 250.5\r\n"
        "[ Channel 2:0x06 ]\n"
        "ClosedCock = 30\n"
        "Wagons = 31\n"
        "[Controler1_Channel0]\n"
        "Narrowing = 12\n"
        "NarrowingFactor = 50\n"
        "FlowNoise = 5\n"
        "Seed = 4000000000\n"
        "Charged = 4.9\n";
    sim::TScenario scenario = sim::ParseScenario(text, "test.ini");
    // The lines below index the vector, so a wrong count has to end the test here.
    ASSERT_EQ(scenario.trains.size(), 4u);
    const auto& all = scenario.trains[0];
    EXPECT_TRUE(all.all);
    EXPECT_EQ(all.config.wagons, 40);
    EXPECT_DOUBLE_EQ(all.config.leak, 55.5);

    const auto& byAddress = scenario.trains[1];
    EXPECT_EQ(byAddress.address, 11);
    // Port 0 means that the section gave an address without a port. A file cannot ask for it by
    // number: the next test has "[Channel 0:11]" refused.
    EXPECT_EQ(byAddress.port, 0);
    // Lines count from 1, with comments and blank lines included: the header of [Channel 11]
    // follows a comment, [All], its two keys, a blank line and a second comment.
    EXPECT_EQ(byAddress.line, 7);
    EXPECT_EQ(byAddress.config.wagons, 40);  // from [All]
    EXPECT_DOUBLE_EQ(byAddress.config.leak, 55.5);
    EXPECT_EQ(byAddress.config.sensitiveWagon, 23);
    EXPECT_DOUBLE_EQ(byAddress.config.waveSpeed, 250.5);
    EXPECT_DOUBLE_EQ(byAddress.config.waveSpeedUp, 280.0);  // untouched keys keep their defaults

    const auto& byPort = scenario.trains[2];
    EXPECT_EQ(byPort.port, 2);
    EXPECT_EQ(byPort.address, 6);
    EXPECT_EQ(byPort.config.wagons, 31);  // its own key wins
    EXPECT_EQ(byPort.config.closedCockWagon, 30);

    const auto& byName = scenario.trains[3];
    EXPECT_EQ(byName.controller, 1);
    EXPECT_EQ(byName.channel, 0);
    EXPECT_EQ(byName.config.narrowingWagon, 12);
    EXPECT_DOUBLE_EQ(byName.config.narrowingFactor, 50.0);
    EXPECT_DOUBLE_EQ(byName.charged, 4.9);
    EXPECT_DOUBLE_EQ(byName.config.flowNoise, 5.0);
    // 4000000000 is above 2147483647, the largest signed 32-bit value, so reading the seed through
    // a signed int would spoil it.
    EXPECT_EQ(byName.config.seed, 4000000000u);

    // [All] is put on first wherever it stands in the file.
    auto late = sim::ParseScenario("[Channel 11]\nWagons = 10\n[All]\nWagons = 20\n", "late.ini");
    ASSERT_EQ(late.trains.size(), 2u);
    EXPECT_TRUE(late.trains[0].all);
    // The channel keeps its 10 although the 20 of [All] is read after it. Merging in file order
    // would give 20 here.
    EXPECT_EQ(late.trains[1].config.wagons, 10);

    EXPECT_TRUE(sim::ParseScenario("", "empty.ini").trains.empty());
}

TEST(Scenario, RefusesBadFilesSayingWhere) {
    // The message is the beginning that the real one must have, so a row stays valid when a hint
    // is added at the end.
    struct Case {
        std::string text;
        std::string message;
    };
    // The range rows sit just outside the limits, 0 and 401 for 1 ... 400. Overflow (1e999) and
    // nan count as no number; nan compares false with both limits, so a range test could miss it.
    // Duplicates are found by meaning, not spelling: 0x0B is 11, and controler01 is Controler1.
    // SensitiveBrake is refused beyond the last wagon, Narrowing and ClosedCock already at it. The
    // explicit length 17 is 6 + 10 characters plus the zero byte, which a plain literal would
    // lose.
    const Case cases[] = {
        {"Wagons = 60\n", "test.ini:1: a key before the first section"},
        {"[All]\nWagons 60\n", "test.ini:2: expected Key = Value, got \"Wagons 60\""},
        {"[All]\nWagon = 60\n", "test.ini:2: unknown key \"Wagon\""},
        {"[All]\n = 60\n", "test.ini:2: unknown key \"\""},
        {"[All]\nWagons = sixty\n", "test.ini:2: Wagons: \"sixty\" is not a number"},
        {"[All]\nWagons =\n", "test.ini:2: Wagons: \"\" is not a number"},
        {"[All]\nLeak = 1e999\n", "test.ini:2: Leak: \"1e999\" is not a number"},
        {"[All]\nLeak = nan\n", "test.ini:2: Leak: \"nan\" is not a number"},
        {"[All]\nLeak = 4 0\n", "test.ini:2: Leak: \"4 0\" is not a number"},
        {"[All]\nWagons = 0\n", "test.ini:2: Wagons: 0 is outside 1 ... 400"},
        {"[All]\nWagons = 401\n", "test.ini:2: Wagons: 401 is outside 1 ... 400"},
        {"[All]\nLeak = -1\n", "test.ini:2: Leak: -1 is outside 0 ... 2000"},
        {"[All]\nWaveSpeed = 0\n", "test.ini:2: WaveSpeed: 0 is outside 1 ... 5000"},
        {"[All]\nWagons = 60.5\n", "test.ini:2: Wagons must be a whole number"},
        {"[All]\nWagons = 60\nwagons = 70\n", "test.ini:3: Wagons is given twice in [All]"},
        {"[All]\n[all]\n", "test.ini:2: section [all] appears twice"},
        {"[Channel 2:11]\n[Channel 2: 11]\n", "test.ini:2: section [Channel 2: 11] appears twice"},
        {"[Channel 11]\n[channel 0x0B]\n", "test.ini:2: section [channel 0x0B] appears twice"},
        {"[Controler1_Channel0]\n[controler01_channel0]\n", "test.ini:2: section [controler01_channel0] appears twice"},
        {"[All\n", "test.ini:1: a section needs a closing \"]\""},
        {"[Track 1]\n", "test.ini:1: unknown section \"Track 1\""},
        {"[Channel]\n", "test.ini:1: unknown section \"Channel\""},
        {"[Channel 300]\n", "test.ini:1: unknown section \"Channel 300\""},
        {"[Channel 0:11]\n", "test.ini:1: unknown section \"Channel 0:11\""},
        {"[Channel x:11]\n", "test.ini:1: unknown section \"Channel x:11\""},
        {"[Controler1_ChannelA]\n", "test.ini:1: unknown section \"Controler1_ChannelA\""},
        {"[All]\nWagons = 20\nSensitiveBrake = 21\n", "test.ini:1: [All]: SensitiveBrake is beyond the last wagon"},
        {"[All]\nWagons = 20\nIntensiveLeakWagon = 21\n",
         "test.ini:1: [All]: IntensiveLeakWagon is beyond the last wagon"},
        {"[All]\nWagons = 20\nNarrowing = 20\n", "test.ini:1: [All]: Narrowing must lie before the last wagon"},
        // The check runs on what a channel gets: [All]'s keys and its own.
        {"[All]\nWagons = 20\n[Channel 11]\nClosedCock = 20\n",
         "test.ini:3: [Channel 11]: ClosedCock must lie before the last wagon"},
        {std::string("[All]\nWagons = 6\0" "0\n", 17), "test.ini: is not a text file"},
        {"[All]\n" + std::string(1 << 20, '#'), "test.ini: is too large for a scenario"},
    };
    // Messages may go on with a hint after what the table holds.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.text).substr(0, c.message.size()), c.message) << c.text.substr(0, 60);
    // This text has no line end after the header, so the last line of a file is parsed without one
    // too.
    EXPECT_NE(ErrorOf("[Track 1]").find("(use [All], [Channel ADDR], [Channel PORT:ADDR] or [Controler<n>_Channel<m>])"),
              std::string::npos);

    // A long line shows only its beginning in the message.
    std::string message = ErrorOf("[All]\n" + std::string(100000, 'x') + " = 1\n");
    // The key has 100000 characters and the message repeats 40 of them, followed by dots. This
    // keeps a broken or binary file from filling the log.
    EXPECT_EQ(message, "test.ini:2: unknown key \"" + std::string(40, 'x') + "...\"");
}

TEST(Scenario, MissingFileIsAnError) {
    try {
        sim::LoadScenario("/nonexistent/folder/train.ini");
        // FAIL records the failure and leaves the test. It does not throw an EScenarioError, so
        // the handler below cannot swallow it.
        FAIL() << "accepted a missing file";
    } catch (const sim::EScenarioError& e) {
        EXPECT_EQ(std::string(e.what()), "/nonexistent/folder/train.ini: cannot be read");
    }
}

TEST(Scenario, PutsTrainsOnTheChannelsItNames) {
    // The clock starts at 1000 instead of 0, so that a train which ignored the stand's time would
    // show up in the check of Now() below.
    sim::TSimStand stand(TwoControllers(), 1000);
    auto scenario = sim::ParseScenario(
        "[All]\nWagons = 30\n"
        "[Channel 11]\nSensitiveBrake = 23\nCharged = 5\n"
        "[Controler1_Channel1]\nClosedCock = 10\n",
        "test.ini");
    // Parsing knows nothing of the station. Names are matched with real channels in this step,
    // which is why it can refuse a scenario that parsed well.
    sim::ApplyScenario(stand, scenario);

    sim::TSimDevice* d11 = stand.FindDevice(1, 11);
    ASSERT_TRUE(d11->train.has_value());
    EXPECT_EQ(d11->train->Config().wagons, 30);
    EXPECT_EQ(d11->train->Config().sensitiveWagon, 23);
    EXPECT_EQ(d11->train->Now(), 1000u);
    EXPECT_NEAR(d11->Pressure(), 5.0, 1e-9);  // arrived charged, the regulator holding it
    // A charged train is not level: with its leak, the tail stands about 0.1 below the 5.0 at the
    // head.
    EXPECT_NEAR(d11->train->TailPressure(), 4.9, 0.05);
    // Controler1_Channel1 answers at address 6 on port 2, so a section that names the controller
    // and one that gives an address end at the same kind of device.
    EXPECT_EQ(stand.FindDevice(2, 6)->train->Config().closedCockWagon, 10);
    // A wagon number of 0 is what a channel has when its sections do not set the key. The settings
    // of one section must not spill over to its neighbours.
    EXPECT_EQ(stand.FindDevice(2, 3)->train->Config().closedCockWagon, 0);
    EXPECT_EQ(stand.FindDevice(1, 12)->train->Config().sensitiveWagon, 0);
    EXPECT_NEAR(stand.FindDevice(2, 3)->Pressure(), 0.0, 1e-9);  // not charged: empty
    EXPECT_FALSE(stand.FindDevice(1, 10)->train.has_value());  // the controller's own address

    // A section that names no channel refuses the whole file and changes nothing.
    sim::TSimStand other(TwoControllers(), 0);
    // The first text begins with a good [All]. Names therefore have to be checked before the first
    // train is placed, or [All] would already have filled the channels when 99 fails. The others
    // miss by port, by channel number and by using the controller's own address.
    for (const char* text : {"[All]\nWagons=20\n[Channel 99]\nWagons = 10\n", "[Channel 3:11]\nWagons=10\n",
                             "[Controler0_Channel7]\nWagons=10\n", "[Channel 10]\nWagons=10\n"}) {
        try {
            sim::ApplyScenario(other, sim::ParseScenario(text, "test.ini"));
            // ADD_FAILURE does not leave the test, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted " << text;
        } catch (const sim::EScenarioError& e) {
            EXPECT_NE(std::string(e.what()).find("names no channel of the station"), std::string::npos) << e.what();
        }
        for (sim::TSimDevice* d : other.AllDevices()) EXPECT_FALSE(d->train.has_value()) << text;
    }
}

TEST(Scenario, TheStandAnswersWithTheTrain) {
    sim::TSimStand stand(TwoControllers(), 0);
    sim::ApplyScenario(stand, sim::ParseScenario("[Channel 11]\nWagons = 60\nCharged = 5\n", "test.ini"));
    sim::TSimDevice* d = stand.FindDevice(1, 11);
    // A minute of simulated time lets the flow settle before it is compared with a fixed number.
    stand.Advance(60000);
    // The measurement reply carries the train's flow and the outlet pressure.
    sim::TReply reply = stand.Handle(1, {11, sim::kCmdMeasure, {}}, 60000);
    std::vector<uint8_t> content = sim::FrameContent(reply.bytes);
    // Twelve bytes are address, command, four 16-bit values and the two bytes of the check
    // sequence. The size is asserted because the next lines index up to 5.
    ASSERT_EQ(content.size(), 12u);
    double flow = sim::RawToFlow((content[2] << 8) | content[3]);
    double pressure = sim::RawToPressure((content[4] << 8) | content[5]);
    // The reply carries rounded codes, so it is compared with the model's own flow within a
    // tolerance. The next line ties both to a fixed figure, in case model and reply go wrong
    // together.
    EXPECT_NEAR(flow, d->train->Flow(), 1.0);
    EXPECT_NEAR(flow, 345, 10);
    EXPECT_NEAR(pressure, 5.0, 0.01);

    // A service reduction commanded over the line brakes the train: the
    // wave runs 840 m at 280 m/s.
    std::vector<uint8_t> setpoints;
    // The order is target, rate of rise, rate of fall, with the high byte of each code first.
    for (double v : {4.4, 0.3, 0.3}) {
        uint16_t code = sim::EncodeValueCode(v);
        setpoints.push_back(static_cast<uint8_t>(code >> 8));
        setpoints.push_back(static_cast<uint8_t>(code & 0xFF));
    }
    stand.Handle(1, {11, sim::kCmdSetpoints, setpoints}, 60000);
    stand.Advance(70000);  // one big step: the stand walks the train through it finely
    // Both wave times are optional and empty until the wave has been there. They must be checked
    // before the lines below dereference them.
    ASSERT_TRUE(d->train->HeadWave());
    ASSERT_TRUE(d->train->TailWave());
    // 840 m / 280 m/s = 3 s, or 3000 ms. The 150 ms allow for the steps in which the train is
    // computed.
    EXPECT_NEAR(static_cast<double>(*d->train->TailWave() - *d->train->HeadWave()), 3000.0, 150.0);
    // The outlet falls from 5.0 to 4.4 at 0.3 per second, which takes 2 s from 60000. The head has
    // to notice the wave during that fall, not after it.
    EXPECT_LT(*d->train->HeadWave(), 62000u);
}

TEST(Scenario, ControlCommandsReachTheTrain) {
    sim::TSimStand stand(TwoControllers(), 0);
    sim::ApplyScenario(stand, sim::ParseScenario("[Channel 11]\nWagons = 60\nCharged = 5\n", "test.ini"));
    stand.Advance(1000);
    std::string stats = Control(stand, "stats 11");
    // The tail is matched by its first digits only, which accepts 4.80 to 4.89.
    EXPECT_NE(stats.find(" wagons=60 head=5.0000 tail=4.8"), std::string::npos) << stats;
    EXPECT_EQ(Control(stand, "stats 12").find("wagons="), std::string::npos);
    sim::TSimDevice* d = stand.FindDevice(1, 11);
    EXPECT_EQ(Control(stand, "set 11 pressure 3.5"), "ok");  // the whole train jumps with the outlet
    EXPECT_NEAR(d->train->TailPressure(), 3.4, 0.1);
    EXPECT_EQ(Control(stand, "set 11 pressure 5"), "ok");
    // Values that are no numbers never reach the model.
    for (const char* value : {"nan", "inf", "-inf", "1e999", "5..0"}) {
        // The answer repeats the word as it was typed. Values that a number parser may well
        // accept, such as nan and inf, are refused like the malformed 5..0.
        EXPECT_EQ(Control(stand, std::string("set 11 pressure ") + value), std::string("error bad value: ") + value);
    }
    // The pressure was set back to 5 before the loop, so a value that slipped through would show
    // here.
    EXPECT_NEAR(d->train->HeadPressure(), 5.0, 1e-9);

    EXPECT_EQ(Control(stand, "valve 11"), "ok");
    EXPECT_TRUE(d->train->TailValveOpen());
    // The valve is at the tail, so its wave begins there at the moment of the command: 1000 is the
    // time of the last Advance.
    EXPECT_EQ(d->train->TailWave(), 1000u);
    // Address 12 is a device without a train and 99 is no device, and the two get different
    // answers.
    EXPECT_EQ(Control(stand, "valve 12"), "error no train at 12");
    EXPECT_EQ(Control(stand, "valve 99"), "error no device at 99");
    EXPECT_EQ(Control(stand, "valve"), "error usage: valve TARGET");

    // The open tail valve has disturbed the flow. It is given time to settle, so that the rise
    // measured below comes from the added leak.
    stand.Advance(200000);
    double before = d->Flow();
    EXPECT_EQ(Control(stand, "set 11 intensiveleak 200"), "ok");
    stand.Advance(300000);
    // The flow has to grow by more than 200 * 3.5 = 700 over the settled value.
    EXPECT_GT(d->Flow(), before + 200 * 3.5);
    EXPECT_EQ(Control(stand, "set 12 intensiveleak 200"), "error no train at 12");

}

TEST(Scenario, ShippedScenariosFitTheDemoStation) {
    std::string source = SourceDir();
    if (source.empty() || !std::filesystem::exists(source + "/station/config.ini")) GTEST_SKIP() << "no source tree";
    int files = 0;
    // Whatever lies in the folder is loaded, so a file there that is no scenario makes this test
    // fail.
    for (const auto& entry : std::filesystem::directory_iterator(source + "/sim/scenarios")) {
        // Every file gets a new stand, so it is judged without trains left by the one before.
        sim::TSimStand stand(sim::LoadStationConfig(source + "/station/config.ini"), 0);
        EXPECT_NO_THROW(sim::ApplyScenario(stand, sim::LoadScenario(entry.path().string()))) << entry.path();
        ++files;
    }
    // Without a lower bound the loop would pass on an empty folder.
    EXPECT_GE(files, 4);
}

TEST(Scenario, StandsimTakesAScenarioOrRefusesIt) {
    std::string source = SourceDir();
    if (source.empty() || !std::filesystem::exists(source + "/station/config.ini")) GTEST_SKIP() << "no source tree";
    std::string station = source + "/station";
    {
        // The program lives for this block only and is gone before the failing starts below.
        sim::testing::TStandSim standsim(station, {}, source + "/sim/scenarios/demo-station.ini");
        auto stats = standsim.Stats("1:48");  // Controler0_Channel0
        EXPECT_EQ(stats["wagons"], "100");
        EXPECT_EQ(standsim.Stats("2:3")["wagons"], "60");  // Controler1_Channel1 (module 1 + Adr 2)
        // What the meter shows follows each channel's train: the cock closed
        // after wagon 30 halves the leak the stand feeds.
        EXPECT_NEAR(std::stod(stats["flow"]), 345, 15);
        // 150 + (345 - 150) / 2 = 247.5: the 195 above 150 is halved, and the 150 stays as it is.
        EXPECT_NEAR(std::stod(standsim.Stats("2:2")["flow"]), 150 + (345 - 150) / 2.0, 15);
        EXPECT_EQ(standsim.Control("valve 1:48"), "ok");
    }

    sim::testing::TTempDir dir;
    std::string bad = dir.Path() + "/bad.ini";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the program opens it.
    std::ofstream(bad) << "[All]\nWagons = many\n";
    for (const std::string& file : {bad, dir.Path() + "/missing.ini"}) {
        platform::TChildProcess process;
        ASSERT_TRUE(process.Start(sim::testing::StandSimPath(),
                                  {"--station", station, "--ports", dir.Path() + "/ports", "--scenario", file}));
        // The program prints a line once it is ready. No line within 5 s, together with the exit
        // status below, shows that it gave up while starting.
        EXPECT_FALSE(process.ReadLine(5000).has_value()) << file;  // never ready
        EXPECT_EQ(process.Wait(5000), 1) << file;
    }
    // Neither refused start may leave a port behind for a client to open.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/ports/com1"));
}
