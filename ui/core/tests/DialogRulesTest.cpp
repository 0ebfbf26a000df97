/*
 * Exercises the dialog rules without any dialog: the discharge lists and command, the choice of
 * blocks, the shift texts and the pressure average. The discharge tests share a fixture that fills
 * a small stand by hand, while the others build what they need themselves. Time is passed in as
 * plain tick numbers, so the averaging tests need no waiting.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/Settings.h"
#include "dialogcore/Averaging.h"
#include "dialogcore/BlockChoice.h"
#include "dialogcore/Discharge.h"
#include "dialogcore/ShiftData.h"
#include "stand/Vokt.h"

using namespace dialogcore;

namespace {

// Directions "Север" (index 4) and "Юг" (index 1); the controllers are
// configured out of direction order: 0 → Юг, 1 → Север, 2 → Юг.
class DischargeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddDirection("Север", 4);
        AddDirection("Юг", 1);
        AddController(1, {"1,2", "3"});
        AddController(4, {"7"});
        AddController(1, {"5", "6,8"});
    }

    void AddDirection(const std::string& name, int index)
    {
        app::TDirection& d = Settings.Directions.Add();
        d.Name = name;
        d.Index = index;
    }

    // Each text in `ways` becomes one channel and may name several tracks, so {"5", "6,8"} makes
    // two channels. A controller's index is the order in which it was added.
    void AddController(int direction, const std::vector<std::string>& ways)
    {
        auto c = std::make_unique<stand::TController>();
        c->Direction = direction;
        for (const std::string& w : ways) {
            auto ch = std::make_unique<stand::TChannel>();
            ch->ChannelWays.Parse(w, ',');
            c->Channels.push_back(std::move(ch));
        }
        // The stand owns the controller from here on, and `c` is empty after the move.
        Stand.Controllers.push_back(std::move(c));
    }

    app::TVoktSettings Settings;
    stand::TVOKT Stand;
};

}  // namespace

TEST_F(DischargeTest, ListsEachDirectionsControllersByTheirOwnIndex)
{
    EXPECT_EQ(DirectionNames(Settings), (std::vector<std::string>{"Север", "Юг"}));

    // Row 0 is "Север" with index 4, which only controller 1 carries; matching by the row number
    // would find nothing.
    const auto north = ControllerItems(Settings, Stand, 0);
    ASSERT_EQ(north.size(), 1u);
    EXPECT_EQ(north[0].Controller, 1);
    EXPECT_EQ(north[0].Text, "Контроллер1");

    const auto south = ControllerItems(Settings, Stand, 1);
    ASSERT_EQ(south.size(), 2u);
    EXPECT_EQ(south[0].Controller, 0);
    EXPECT_EQ(south[1].Controller, 2);  // not row 1 + one controller before

    // Two directions fill rows 0 and 1, so 2 is just past the end, and -1 is what a list without a
    // selection commonly gives.
    EXPECT_TRUE(ControllerItems(Settings, Stand, 2).empty());
    EXPECT_TRUE(ControllerItems(Settings, Stand, -1).empty());
}

TEST_F(DischargeTest, ChannelRowsNameTheirTracksAndKeepTheirChannel)
{
    const auto items = ChannelItems(Stand, 2);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Text, "Пути: 5");
    EXPECT_EQ(items[1].Text, "Пути: 6,8");
    EXPECT_EQ(items[1].Controller, 2);
    EXPECT_EQ(items[1].Channel, 1);
    // Controllers run from 0 to 2; asking for 3 must give no rows.
    EXPECT_TRUE(ChannelItems(Stand, 3).empty());
}

TEST_F(DischargeTest, CommandReachesTheChannelShownOnly)
{
    // The typed "0,05" differs from the fallback 0.03, so the rate checked below shows which of
    // the two was used.
    const stand::TTargetRequest request = DischargeRequest("0", "0,05", 0.03);
    ASSERT_TRUE(Discharge(Stand, 2, 1, request));
    const stand::TItv& hit = Stand.GetChannel(2, 1)->Regulator;
    EXPECT_DOUBLE_EQ(hit.Target, 0);
    EXPECT_DOUBLE_EQ(hit.FallRate, 0.05);
    EXPECT_DOUBLE_EQ(hit.RiseRate, 0);
    // The raised SendSetpoints is what tells a channel that received the request from one that did
    // not.
    EXPECT_EQ(hit.SendSetpoints, 1);
    // Together with (2, 1) these are all five channels of the stand, so a command that strayed
    // would show.
    for (auto [c, ch] : {std::pair{0, 0}, {0, 1}, {1, 0}, {2, 0}})
        EXPECT_EQ(Stand.GetChannel(c, ch)->Regulator.SendSetpoints, 0) << c << "/" << ch;

    // Controller 2 has channels 0 and 1 only, and there is no controller 7; both calls must report
    // false.
    EXPECT_FALSE(Discharge(Stand, 2, 2, request));
    EXPECT_FALSE(Discharge(Stand, 7, 0, request));
}

TEST(DischargeRequest, ReadsTypedNumbersWithFallbacks)
{
    struct TCase {
        const char* Target;
        const char* Rate;
        double WantTarget;
        double WantRate;
    };
    // Dot and comma both serve as the decimal sign, and blanks round the target do no harm. The
    // fallback 0.04 appears in no typed rate, so it cannot be mistaken for one.
    const TCase cases[] = {
        {"0", "0.03", 0, 0.03},
        {" 2 ", "0,1", 2, 0.1},
        {"abc", "", 0, 0.04},    // neither reads: 0 and the setting
        {"1.5", "x", 0, 0.04},   // the target is whole atmospheres only
        {"3", "0", 3, 0.04},     // no rate would never discharge
        {"3", "-0,2", 3, 0.04},
    };
    for (const TCase& c : cases) {
        const stand::TTargetRequest r = DischargeRequest(c.Target, c.Rate, 0.04);
        EXPECT_DOUBLE_EQ(r.Target, c.WantTarget) << c.Target;
        EXPECT_DOUBLE_EQ(r.FallRate, c.WantRate) << c.Rate;
        EXPECT_TRUE(r.Fast);
        EXPECT_FALSE(r.Keep);
        EXPECT_FALSE(r.NoCorrection);
        EXPECT_DOUBLE_EQ(r.RiseRate, 0);
    }
    // The comma written here is one that DischargeRequest reads, so a rate left as shown comes
    // back as a number.
    EXPECT_EQ(RateText(0.03), "0,03");
}

TEST(BlockChoice, OffersFreeAddressesInListOrder)
{
    app::TMiAddressList heads;
    heads.Parse("12;5;40;7", ';');
    TBlockMarks marks;
    marks.Take(40);
    marks.Take(99);  // not in the list: no effect
    // The order 12, 5, 7 is that of the configured text; sorting the addresses would fail here.
    EXPECT_EQ(FreeAddresses(heads, marks), (std::vector<uint8_t>{12, 5, 7}));
    marks.Release(40);
    // A released address returns to its old place between 5 and 7, not to the end, because the
    // list is walked anew on each call.
    EXPECT_EQ(FreeAddresses(heads, marks), (std::vector<uint8_t>{12, 5, 40, 7}));
    EXPECT_TRUE(FreeAddresses(app::TMiAddressList(), marks).empty());
}

TEST(BlockChoice, ApplyNeedsTheTailAndWithHeadsTheHeadToo)
{
    struct TCase {
        bool UseHead, Head, Tail, Want;
    };
    // Without head blocks a chosen head counts for nothing: head alone is still incomplete, tail
    // alone is enough.
    const TCase cases[] = {
        {true, true, true, true},   {true, false, true, false}, {true, true, false, false},
        {false, false, true, true}, {false, true, false, false}, {false, false, false, false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BlocksComplete(c.UseHead, c.Head, c.Tail), c.Want) << c.UseHead << c.Head << c.Tail;

    // 255 is a real answer meaning no head block, whereas nullopt means that the head has still to
    // be chosen.
    EXPECT_EQ(HeadChoice(false, std::nullopt), std::optional<uint8_t>(255));
    EXPECT_EQ(HeadChoice(false, 12), std::optional<uint8_t>(255));
    EXPECT_EQ(HeadChoice(true, 12), std::optional<uint8_t>(12));
    EXPECT_EQ(HeadChoice(true, std::nullopt), std::nullopt);
}

TEST(ShiftData, StoresTrimmedTextsAndReadsThemBack)
{
    app::TVoktSettings settings;
    // Blanks and a tab are cut at either end, but the blank inside "Иванов И.И." has to stay.
    StoreShift(settings, {" 3 ", "Иванов И.И.\t", "  Петров", "Сидоров  "});
    EXPECT_EQ(settings.CurrentShift, "3");
    EXPECT_EQ(settings.CurrentOperator, "Иванов И.И.");
    EXPECT_EQ(settings.CurrentBeginInspector, "Петров");
    EXPECT_EQ(settings.CurrentEndInspector, "Сидоров");
    // ReadShift fills its result by position, so checking the second and fourth texts would reveal
    // swapped fields.
    const TShiftData back = ReadShift(settings);
    EXPECT_EQ(back.Operator, "Иванов И.И.");
    EXPECT_EQ(back.EndInspector, "Сидоров");
}

TEST(PressureAverage, AveragesTheTargetChannelForTheGivenTime)
{
    TPressureAverage average;
    EXPECT_FALSE(average.Add(0, 1, 5.0));  // not running yet

    // Ten seconds from tick 1000, so the time is up at 11000.
    average.Start(10, 0, 1, 1000);
    EXPECT_TRUE(average.Add(0, 1, 5.0));
    EXPECT_TRUE(average.Add(0, 1, 5.5));
    EXPECT_FALSE(average.Add(0, 2, 100.0));  // another channel
    EXPECT_FALSE(average.Add(1, 1, 100.0));  // another controller
    EXPECT_TRUE(average.Add(0, 1, 6.0));
    // 16.5 / 3 = 5.5; had one of the 100.0 samples slipped in, the mean would be far off.
    EXPECT_EQ(average.MeanText(), "5,5000000");
    EXPECT_EQ(average.CountText(), "3");

    EXPECT_EQ(average.Progress(1000), 0);
    EXPECT_EQ(average.Progress(6000), 50);
    EXPECT_EQ(average.Progress(6049), 50);
    // 5050 ms give (505000 + 5000) / 10000 = 51, while one millisecond less still stays at 50.
    EXPECT_EQ(average.Progress(6050), 51);  // rounded
    EXPECT_FALSE(average.Check(11000));  // exactly the duration: still running
    EXPECT_TRUE(average.Running());
    EXPECT_TRUE(average.Check(11001));
    EXPECT_FALSE(average.Running());
    // Check reports the end once only, so a caller polling it handles the result a single time.
    EXPECT_FALSE(average.Check(11002));
    EXPECT_FALSE(average.Add(0, 1, 9.0));  // finished: kept as it was
    EXPECT_EQ(average.Count(), 3);
    // Start and duration outlive the end: 19000 ms of 10000 would be 190 percent and is capped.
    EXPECT_EQ(average.Progress(20000), 100);

    // A new start forgets the old figures.
    average.Start(1, 0, 1, 30000);
    EXPECT_EQ(average.Count(), 0);
    // With no samples the mean is 0 rather than a division by zero.
    EXPECT_EQ(average.MeanText(), "0,0000000");
}
