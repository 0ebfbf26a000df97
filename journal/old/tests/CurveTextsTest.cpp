// The curve columns of the old journal, both ways.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "oldjournal/CurveTexts.h"

namespace oldjournal {
namespace {

using journal::TCurveSample;

TEST(CurveTextsTest, ModeCodesMapBothWays)
{
    // A code must give -1 both when it has no counterpart, such as 18, 19 or 24, and when its text
    // is not a whole number or is too long for a 64-bit integer.
    struct Case {
        const char* old;
        int code;
    };
    const std::vector<Case> imports = {
        {"0", 1}, {"8", 9}, {"9", 0}, {"10", 10}, {"11", 4}, {"12", 13}, {"13", 25}, {"17", 21},
        {"21", 26}, {"22", 11}, {"23", 12}, {"18", -1}, {"19", -1}, {"24", -1},
        {"-1", -1},   // 127 after the low seven bits
        {"128", 1},   // 0 after the low seven bits
        {"abc", -1}, {"", -1}, {"5,0", -1}, {"99999999999999999999", -1},
    };
    for (const auto& c : imports) EXPECT_EQ(OldToNewMode(c.old), c.code) << c.old;

    // The two mappings are not full inverses, because several new codes share one old code: 10 and
    // 14 both give 10, 12 and 15 both give 23, and 1, 255 and -1 all give 0. A code can therefore
    // change on a round trip: 14 is written as 10 and reads back as 10.
    const std::vector<std::pair<int, int>> exports = {
        {0, 9}, {1, 0}, {2, 1}, {9, 8}, {10, 10}, {14, 10}, {12, 23}, {15, 23}, {23, 20}, {27, 15}, {255, 0}, {-1, 0},
    };
    for (const auto& [code, old] : exports) EXPECT_EQ(NewToOldMode(code), old) << code;
}

TEST(CurveTextsTest, ItemsAndThePressureTextSplitAsWritten)
{
    EXPECT_EQ(SplitItems(""), std::vector<std::string>{});
    // A blank ends an item, so the last blank adds no empty one.
    EXPECT_EQ(SplitItems("a b "), (std::vector<std::string>{"a", "b"}));
    // Two blanks in a row keep an empty item between them, so the items after it hold their
    // positions.
    EXPECT_EQ(SplitItems("a  b"), (std::vector<std::string>{"a", "", "b"}));

    struct Case {
        const char* text;
        TPressureTexts expected;
    };
    // A part counts only once its closing word is found: without endflow the 3 is lost, but the
    // brake pipe text before it survives. The pieces keep their trailing blank.
    const std::vector<Case> cases = {
        {"5,10 5,12 flow 3 4 endflow  nm 7,90 7,91 endnm", {"5,10 5,12 ", "3 4 ", "7,90 7,91 "}},
        {"5,10 5,12 ", {"5,10 5,12 ", "", ""}},                       // no flows at all
        {"5,10 flow 3 ", {"5,10 ", "", ""}},                           // flows never closed
        {"5,10 flow 3 endflow  nm 7,9", {"5,10 ", "3 ", ""}},          // supply never closed
        {"flowendflow", {"", "", ""}},
    };
    for (const auto& c : cases) {
        const auto t = SplitPressureText(c.text);
        EXPECT_EQ(t.BrakePipe, c.expected.BrakePipe) << c.text;
        EXPECT_EQ(t.Flow, c.expected.Flow) << c.text;
        EXPECT_EQ(t.Supply, c.expected.Supply) << c.text;
    }
}

TEST(CurveTextsTest, OldCurvesReadOneSampleASecond)
{
    // The literal is split before the 1 because a hex escape takes every hex digit that follows
    // it, so the digit would become part of \xA0.
    const auto samples = ParseCurve("5,10 5.12 x flow 3 4 endflow  nm 7,90 7,91 endnm",
                                    "5 19*Ступень\xC2\xA0" "1 19*Т#0 zz 22 ", 5);
    ASSERT_EQ(samples.size(), 5u);
    struct Expect {
        double time, pressure, supply, flow;
        int code;
        const char* label;
    };
    // An item's position is its second, counted from 1. The pressure text has three items and the
    // mode text five, so seconds 4 and 5 get zeros. Both 5,10 and 5.12 read as numbers.
    const std::vector<Expect> expected = {
        {1, 5.10, 7.90, 3, 6, ""},
        {2, 5.12, 7.91, 4, -1, "Ступень 1"},  // the no-break space is the label's blank
        {3, 0, 0, 0, -1, "Т#1"},               // garbage reads as 0; the flag flips
        {4, 0, 0, 0, -1, ""},
        {5, 0, 0, 0, 11, ""},
    };
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& s = samples[i];
        const auto& e = expected[i];
        // Time is held in minutes.
        EXPECT_DOUBLE_EQ(s.Time * 60, e.time) << i;
        EXPECT_DOUBLE_EQ(s.Pressure, e.pressure) << i;
        EXPECT_DOUBLE_EQ(s.PressureNM, e.supply) << i;
        EXPECT_DOUBLE_EQ(s.Flow, e.flow) << i;
        EXPECT_EQ(s.Code, e.code) << i;
        EXPECT_EQ(s.Label, e.label) << i;
    }
    // A count past every text is cut to the longest text; none gives nothing.
    EXPECT_EQ(ParseCurve("1 2 3 ", "", 999999999).size(), 3u);
    EXPECT_EQ(ParseCurve("1 2 3 ", "", -5).size(), 0u);
    EXPECT_EQ(ParseCurve("   ", "", 3).size(), 0u);
}

TEST(CurveTextsTest, RecordCurvesWriteOneEntryASecond)
{
    // Supply and flow are derived from the one pressure, so 5.1 should be written as 5,10 for the
    // pipe, 7,10 for the supply and 10 for the flow, 10.2 without its fraction.
    auto sample = [](double seconds, double p, int code, std::string label = {}) {
        TCurveSample s;
        s.Time = seconds / 60.0;
        s.Pressure = p;
        s.PressureNM = p + 2;
        s.Flow = p * 2;
        s.Code = code;
        s.Label = std::move(label);
        return s;
    };
    // Seconds 0, 1 and 4: the sample of second 1 stands for seconds 2 and 3.
    const auto t = FormatCurve({sample(0, 5.1, 2), sample(1, 5.125, 0, "Ступень 1"), sample(4, 4.5, 27, "Т#1")});
    EXPECT_EQ(t.Entries, 5);
    EXPECT_EQ(t.GapEntriesDropped, 0);
    // 5.125 is exact in binary, so 5,13 proves that a half is rounded up; rounding halves to even
    // would give 5,12.
    EXPECT_EQ(t.PressureJ,
              "5,10 5,13 5,13 5,13 4,50 flow 10 10 10 10 9 endflow  nm 7,10 7,13 7,13 7,13 6,50 endnm");
    const std::string label = "19*Ступень\xC2\xA0" "1 ";
    // A label takes the place of the mode code, so code 27 is not written at all. Its blank
    // becomes a no-break space, since a plain one would split the item, and the flag after # is
    // flipped, as ParseCurve flips it back.
    EXPECT_EQ(t.ModeJ, "1 " + label + label + label + "19*Т#0 ");

    // And back: every second, the labels whole, labelled codes as -1.
    const auto back = ParseCurve(t.PressureJ, t.ModeJ, t.Entries);
    ASSERT_EQ(back.size(), 5u);
    EXPECT_EQ(back[0].Code, 2);
    EXPECT_EQ(back[3].Label, "Ступень 1");
    EXPECT_EQ(back[3].Code, -1);
    EXPECT_EQ(back[4].Label, "Т#1");
    // Writing began at second 0 but reading counts from 1, so the sample of second 4 returns as
    // second 5.
    EXPECT_DOUBLE_EQ(back[4].Time, 5 / 60.0);

    EXPECT_EQ(FormatCurve({}).PressureJ, "flow endflow  nm endnm");
    EXPECT_EQ(FormatCurve({}).Entries, 0);
}

TEST(CurveTextsTest, ABrokenTimeDoesNotMakeEndlessRepeats)
{
    TCurveSample first, broken;
    // Filling this gap second by second would take 6e13 entries.
    broken.Time = 1e12;
    const auto t = FormatCurve({first, broken});
    EXPECT_EQ(t.Entries, kMaxCurveEntries + 1);
    EXPECT_GT(t.GapEntriesDropped, 0);
}

TEST(CurveTextsTest, BlockSeriesBothWays)
{
    // Times are minutes here and whole seconds in the text: 2.5 becomes 150.
    const journal::TMiDataList series = {{1.0 / 60, 5.0}, {2.5, 4.125}};
    EXPECT_EQ(FormatBlockSeries(series), "5,00*1 4,13*150 ");
    const auto back = ParseBlockSeries("5,00*1 4.13*150 junk *x 7*");
    // Five items give four samples: junk has no star and is skipped, while damaged items with a
    // star are kept.
    ASSERT_EQ(back.size(), 4u);
    EXPECT_DOUBLE_EQ(back[0].Time, 1.0 / 60);
    EXPECT_DOUBLE_EQ(back[1].Pressure, 4.13);
    EXPECT_DOUBLE_EQ(back[2].Pressure, -1);  // no pressure before the star
    EXPECT_DOUBLE_EQ(back[3].Time, 0);
}

TEST(CurveTextsTest, TenMegabytesOfGarbageReadWithoutHarm)
{
    // The fixed seed gives the same garbage on every run.
    std::mt19937 random(18);
    std::string garbage(10 << 20, ' ');
    // The characters of numbers, labels and marker words, plus bytes that seldom form valid UTF-8
    // when drawn singly.
    const char alphabet[] = "0123456789,.*#-flowendnm \xD0\xA4\xFF";
    // The minus one leaves out the literal's closing zero byte.
    for (char& c : garbage) c = alphabet[random() % (sizeof alphabet - 1)];
    // The count must be cut to the text's length, not used as a size to allocate.
    const auto samples = ParseCurve(garbage, garbage, 1LL << 40);
    EXPECT_GT(samples.size(), 0u);
    for (const auto& s : samples) ASSERT_LE(s.Label.size(), 255u);
    EXPECT_NO_THROW(ParseBlockSeries(garbage));
}

}  // namespace
}  // namespace oldjournal
