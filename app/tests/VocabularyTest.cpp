/*
 * Tests the shared vocabulary: pressure units, number parsing and formatting, names behind
 * protocol and settings codes, and the table of brake test modes. Most checks are tables of input
 * and expected result, with the odd inputs beside the plain ones. The mode table is shared state
 * that one test rewrites from base pressures, so its fixture resets it after each test.
 */
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace app;

TEST(Units, ParseAndConvert) {
    // A unit is accepted by name or by number 0 to 2, with surrounding spaces ignored. Anything
    // else, including an empty text and 7, gives 1.
    const std::pair<const char*, int> units[] = {
        {"", 1}, {"Бар", 2}, {"2", 2}, {"7", 1}, {"Атм", 0}, {" МПа ", 1}, {"0", 0}, {"x", 1}, {"Ат", 0},
    };
    for (const auto& [text, expected] : units)
        EXPECT_EQ(ParseUnit(text), expected) << text;
    // Unit 1 is a tenth of the internal scale, so 0.5 shown is 5.0 held. Unit 2 leaves the value
    // unchanged.
    EXPECT_DOUBLE_EQ(FromDisplayUnit(1, 0.5), 5.0);
    EXPECT_DOUBLE_EQ(ToDisplayUnit(1, 5.0), 0.5);
    for (int unit = 0; unit <= 2; ++unit)
        EXPECT_DOUBLE_EQ(FromDisplayUnit(unit, ToDisplayUnit(unit, 4.37)), 4.37);
    EXPECT_DOUBLE_EQ(ToDisplayUnit(2, 3.3), 3.3);
    EXPECT_EQ(UnitName(2), "Бар");
    EXPECT_EQ(UnitName(3), "");
    EXPECT_EQ(UnitName(-1), "");
}

TEST(Units, PressureText) {
    struct Case {
        int unit;
        double x;
        const char* text;
    };
    // Unit 1 divides by ten and prints two decimals, the others print one: 4.96 gives 0,50 or 5,0.
    // Negative, missing and very small values give an empty text, but 0.02 in unit 1 is still
    // printed, as 0,00.
    const Case cases[] = {
        {1, 5.0, "0,50"}, {0, 0.0005, ""}, {0, 5.0, "5,0"}, {2, 4.96, "5,0"}, {1, 4.96, "0,50"},
        {0, -1, ""}, {0, NoValue, ""}, {1, 0.009, ""}, {1, 0.02, "0,00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PressureText(c.unit, c.x), c.text) << c.unit << " " << c.x;
}

TEST(Numbers, ParseFloatTakesPointOrComma) {
    struct Case {
        const char* text;
        double expected;
    };
    // The fallback is -1. A text with both separators or a repeated one is refused, and so are
    // inf, nan and 0x10, which strtod would accept, and numbers beyond the range of a double.
    const Case cases[] = {
        {"4.5", 4.5}, {"4,5", 4.5}, {" 4,5 ", 4.5}, {"-0,3", -0.3}, {"+2", 2}, {"1e3", 1000},
        {"abc", -1}, {"", -1}, {"1.000,5", -1}, {"4,5,6", -1}, {"inf", -1}, {"nan", -1}, {"0x10", -1},
        {"--1", -1}, {"5.", 5}, {",5", 0.5}, {"1e999", -1},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseFloat(c.text, -1), c.expected) << c.text;
    EXPECT_EQ(TryParseFloat("3,25"), 3.25);
    EXPECT_EQ(TryParseFloat("3.25"), 3.25);
    EXPECT_FALSE(TryParseFloat("1.000,5"));
    EXPECT_FALSE(TryParseFloat(""));
}

TEST(Numbers, FloatListsKeepPositiveItemsWithCommas) {
    // Items are split at semicolons and spaces. A comma cannot split them because it is a decimal
    // separator, as in 1,5. Zero, negative and unreadable items are dropped.
    const auto list = ParseFloatList("0.5; 1,5;abc;-2;0;3.25 4");
    const std::vector<std::string> expected = {"0,5", "1,5", "3,25", "4"};
    EXPECT_EQ(list, expected);
    EXPECT_TRUE(ParseFloatList("").empty());
    EXPECT_TRUE(ParseFloatList(";;;").empty());
}

TEST(Numbers, Formatting) {
    EXPECT_EQ(FormatFixed(4.567, 2), "4,57");
    // A negative value that rounds to zero loses its minus sign.
    EXPECT_EQ(FormatFixed(-0.001, 2), "0,00");
    EXPECT_EQ(FormatFixed(12, 1), "12,0");
    // 0.125 is exact in binary and must round up to 0,13; printf on common platforms rounds this
    // tie to the even digit, 0.12.
    EXPECT_EQ(PointText(3, 1.5, 2, 0.125, -1, "Пётр"), "3*1,50*2,00*0,13*-1,00*Пётр");
    EXPECT_EQ(PairText(5, 4.25), "5,00*4,25");
    EXPECT_EQ(FormatFloat(0.0025), "0,0025");
}

TEST(Names, ResultCommandsPoliciesAndBlocks) {
    EXPECT_EQ(HdlcResultName(-7), "не известная ошибка");
    EXPECT_EQ(HdlcResultName(-6), "HDLC_PORTNOOPEN");
    EXPECT_EQ(HdlcResultName(2), "HDLC_MOREDATARX");
    EXPECT_EQ(RadioCommandName(18), "OFFALLMI");
    EXPECT_EQ(RadioCommandName(20), "");
    // The command is found anywhere in the text and letter case does not matter.
    EXPECT_EQ(FindRadioCommand("get_lastdata 5"), 3);
    EXPECT_EQ(FindRadioCommand("xx WAYS yy"), 7);
    EXPECT_EQ(FindRadioCommand("GETKOEFSUM"), 17);
    EXPECT_FALSE(FindRadioCommand("nothing"));
    EXPECT_EQ(MessageKindName(3), "PARAMS");
    EXPECT_EQ(BlockPositionName(1), "End");
    // The trailing space is part of the name.
    EXPECT_EQ(SensorName(0), "Головной датчик ");
    EXPECT_EQ(PolicyName(2), "Выбирается путь, канал из настроек");
    EXPECT_EQ(ParsePolicy("Выбирается канал, назначается путь"), 1);
    EXPECT_EQ(ParsePolicy(" 2 "), 2);
    // An out-of-range number and an unknown text both fall back to policy 0.
    EXPECT_EQ(ParsePolicy("5"), 0);
    EXPECT_EQ(ParsePolicy("мусор"), 0);
}

TEST(Names, HexFieldsValue) {
    struct Case {
        const char* text;
        int first;
        int last;
        long long expected;  // -10: fails
    };
    // Fields are hexadecimal bytes numbered from 0 after the leading word, the first being the
    // most significant: 01 and 02 give 1 * 256 + 2 = 258. Eight bytes fill the 64-bit result, so
    // the range 0 to 8 with its nine fields fails.
    const Case cases[] = {
        {"DATA_01_02_03", 0, 1, 0x0102},
        {"DATA_64_64_0A_0B", 0, 1, 0x0A0B},  // the 64_64 prefix is dropped
        {"DATA_64_0A_0B", 0, 1, 0x640A},     // one 64 is data
        {"DATA_01_02", 1, 1, 0x02},
        {"DATA_01_02", 0, 2, -10},           // past the end
        {"DATA_01_02", 1, 0, -10},           // reversed
        {"DATA_01_zz", 0, 1, -10},           // not hexadecimal
        {"DATA", 0, 0, -10},
        {"", 0, 0, -10},
        {"X_1_2_3_4_5_6_7_8_9", 0, 8, -10},  // more than a 64-bit value
    };
    // An empty result becomes NoValue, so the -10 rows match only while that constant is -10.
    for (const auto& c : cases)
        EXPECT_EQ(HexFieldsValue(c.text, c.first, c.last).value_or(NoValue), c.expected) << c.text;
}

TEST(Names, CheckTailPressure) {
    struct Case {
        int axles;
        double tail;
        double charge;
        bool ok;
        const char* message;
    };
    // The permitted drop from charge to tail grows with the axle count: 0.4 passes at 350 axles
    // but fails at 250, and 0.7 passes at 450 while 0.8 does not. A missing axle count fails the
    // check, whereas a missing charge or tail pressure passes with a message saying so.
    const Case cases[] = {
        {350, 4.6, 5.0, true, "Давление в хвостовом вагоне в норме"},
        {250, 4.6, 5.0, false, "Давление в хвостовом вагоне недостаточно"},
        {250, 4.7, 5.0, true, "Давление в хвостовом вагоне в норме"},  // exactly the allowance
        {450, 4.3, 5.0, true, "Давление в хвостовом вагоне в норме"},
        {450, 4.2, 5.0, false, "Давление в хвостовом вагоне недостаточно"},
        {0, 4.6, 5.0, false, "Число осей не указано"},
        {100, 4.6, 0, true, "Зарядное давление не указано"},
        {100, NoValue, 5.0, true, "Давление хвостового вагона не указано"},
    };
    for (const auto& c : cases) {
        const auto r = CheckTailPressure(c.axles, c.tail, c.charge);
        EXPECT_EQ(r.Ok, c.ok) << c.axles << " " << c.tail;
        EXPECT_EQ(r.Message, c.message) << c.axles << " " << c.tail;
    }
}

class ModeTable : public ::testing::Test {
protected:
    // ApplyBasePressures changes the table for the whole process, so without this reset its values
    // would leak into later tests.
    void TearDown() override { ResetModeTable(); }
};

TEST_F(ModeTable, RowsAsBuilt) {
    EXPECT_EQ(ModeName(modBraking), "Торможение");
    EXPECT_EQ(ModeAbbrev(modDensity), "Пл");
    EXPECT_EQ(ModeColor(modBlow), Rgb(0, 255, 255));
    EXPECT_DOUBLE_EQ(ModeTarget(modDensity), -1);
    EXPECT_DOUBLE_EQ(ModeRate1(modIntegrality), 0);
    EXPECT_EQ(ModeColor(17), NoColor);
    // A code outside the table is answered from the modNone row.
    EXPECT_EQ(ModeName(99), ModeName(modNone));
    EXPECT_EQ(ModeIdentifier(modLoadSlowFurlough), "modLoadSlowFurlough");
    // Identifiers are matched without regard to letter case.
    EXPECT_EQ(FindModeIdentifier("MODfurlough"), modFurLough);
    EXPECT_EQ(FindModeIdentifier("modSlowFurLough"), modSlowFurlough);
    // modNone has a row in the table, but the search does not return it.
    EXPECT_FALSE(FindModeIdentifier("modNone"));
    EXPECT_TRUE(IsBusyMode(0));
    EXPECT_FALSE(IsBusyMode(16));
    EXPECT_FALSE(IsBusyMode(-1));
}

TEST_F(ModeTable, ApplyBasePressures) {
    testutil::TempDir dir;
    const std::string path = dir.Write("config.ini", platform::Utf8ToCp1251(
        "[BasePressure]\r\n"
        "PressAfterCloseTrain=0,52\r\n"   // МПа on disk
        "PressSlowBraking=0.35\r\n"
        "PressSlowFurLough=0,37\r\n"
        "SpeedBrakingAtm=0,4\r\n"
        "SpeedFluencyAtm=0,003\r\n"
        "SpeedLoadAtm=0,2\r\n"
        "SpeedFluencyBoardyAtm=0,006\r\n"));
    // The second argument is the pressure unit: with 1 the Press keys are multiplied by ten, so
    // 0,52 gives 5.2. The speed keys ending in Atm are taken as written.
    const TVoktBasePressure base(platform::TIniFile(path), 1);
    ApplyBasePressures(base);

    EXPECT_DOUBLE_EQ(ModeTarget(modNone), 5.2);
    EXPECT_DOUBLE_EQ(ModeTarget(modPresented), 5.2);
    EXPECT_DOUBLE_EQ(ModeTarget(modBlow), 0);  // PressBlow missing
    EXPECT_DOUBLE_EQ(ModeTarget(modSlowBraking), 3.5);
    EXPECT_DOUBLE_EQ(ModeTarget(modSlowFurlough), 3.7);
    // PressSlowFurLough feeds both slow furlough rows.
    EXPECT_DOUBLE_EQ(ModeTarget(modLoadSlowFurlough), 3.7);
    EXPECT_DOUBLE_EQ(ModeTarget(modBraking), 4.3);  // untouched

    struct Rates {
        int code;
        double rate2;
    };
    // The second rate depends on the mode: five rows take SpeedBrakingAtm, modFeeling takes
    // SpeedFluencyBoardyAtm, and the last three take SpeedFluencyAtm. The first rate is
    // SpeedLoadAtm for all nine rows.
    const Rates rates[] = {
        {modNone, 0.4}, {modPresented, 0.4}, {modBlow, 0.4}, {modBraking, 0.4}, {modSlowBraking, 0.4},
        {modFeeling, 0.006}, {modLoad, 0.003}, {modDensity, 0.003}, {18, 0.003},
    };
    for (const auto& r : rates) {
        EXPECT_DOUBLE_EQ(ModeRate1(r.code), 0.2) << r.code;
        EXPECT_DOUBLE_EQ(ModeRate2(r.code), r.rate2) << r.code;
    }
}
