/*
 * Tests how the application settings are loaded from an INI file and written back to it. Most
 * tests write a configuration into a temporary folder, load it into TVoktSettings, and compare
 * either the fields or the bytes left on disk. The setters write to the file named by FileName, so
 * a load has to come before them. The last two tests work on the in-memory lists alone.
 */
#include "app/Settings.h"
#include "app/Vocabulary.h"
#include "platform/Encoding.h"
#include "platform/Errors.h"
#include "platform/Ini.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

using namespace app;
using testutil::ReadAll;
using testutil::TempDir;

namespace {

// The literals here are UTF-8 while the file on disk is Windows-1251, so both the input and the
// expected bytes go through this conversion.
std::string Cp(const std::string& utf8) { return platform::Utf8ToCp1251(utf8); }

// Mixes good values with unreadable ones, both decimal separators, a gap in the direction numbers
// and an empty value, so that one load covers the fallbacks too.
const std::string kConfig =
    "; станция\r\n"
    "[VOKT]\r\n"
    "PressureUnit=МПа\r\n"
    "FlowStendPorog=120\r\n"
    "FlowPorogBlow=300\r\n"
    "VexPorog=0,5\r\n"
    "PermissibleErrorAtm=0.2\r\n"
    "EnableRadio=1\r\n"
    "JournalDB=Data\\Journal.db3\r\n"
    "AboutDepo=Депо Лихоборы\r\n"
    "TempDown=abc\r\n"
    "BackUp=0\r\n"
    "[Directions]\r\n"
    "NameDir0=Чётное\r\n"
    "IndexDir0=1\r\n"
    "DirWays0=1,2,x\r\n"
    "SelectWay0=0\r\n"
    "NameDir1=Нечётное\r\n"
    "IndexDir1=2\r\n"
    "DirWays1=3, 4 ,3\r\n"
    "SelectWay1=Выбирается путь, канал из настроек\r\n"
    "NameDir3=Лишнее\r\n"
    "IndexDir3=4\r\n"
    "[Visibility]\r\n"
    "PressureMax=12\r\n"
    "[VU45]\r\n"
    "PressAxis=0,5;1.0;x;-1\r\n"
    "KPress=0.5/10;abc;1,2 / 20;/5;3/-1\r\n"
    "LokoSeries=ВЛ80С;2ТЭ10 М;ЧС7\r\n"
    "[BasePressure]\r\n"
    "PressBlow=0,2\r\n"
    "PressAfterCloseTrain=0.5\r\n"
    "[way1_2]\r\n"
    "Name=Путь 2а\r\n"
    "[Print]\r\n"
    "EconomMode=3\r\n"
    "CommentsReportPath=\r\n";

}  // namespace

TEST(Settings, LoadsEveryKindOfKey) {
    TempDir dir;
    const std::string path = dir.Write("config.ini", Cp(kConfig));
    TVoktSettings s;
    ASSERT_TRUE(s.Load(path));
    EXPECT_EQ(s.FileName, path);
    EXPECT_EQ(s.PressureUnit, 1);
    EXPECT_EQ(s.FlowStendPorog, 120);
    EXPECT_EQ(s.FlowThreshold(modBlow), 300);
    // Blowing has its own key, and braking uses FlowStendPorog. No key in this configuration sets
    // the integrity threshold, so 100 is a default.
    EXPECT_EQ(s.FlowThreshold(modIntegrality), 100);
    EXPECT_EQ(s.FlowThreshold(modBraking), 120);
    EXPECT_DOUBLE_EQ(s.VexPorog, 0.5);
    EXPECT_DOUBLE_EQ(s.PermissibleErrorAtm, 0.2);
    EXPECT_TRUE(s.EnableRadio);
    EXPECT_EQ(s.JournalDB, "Data\\Journal.db3");
    EXPECT_EQ(s.AboutDepo, "Депо Лихоборы");
    EXPECT_DOUBLE_EQ(s.TempDown, 0.03);  // unreadable: default
    // Defaults of a load differ from those of a fresh object.
    EXPECT_EQ(s.FlowStendInterval, 10);
    // A load without the key gives 0 here and 10 for the interval above; an object that loaded
    // nothing has 120 and 100.
    EXPECT_EQ(s.TimeAfteZO, 0);
    EXPECT_EQ(s.CryptKey, "Ruvelo3");
    EXPECT_TRUE(s.UseHead);
    EXPECT_EQ(s.PressureMax, 8);
    // The unreadable and the negative item are dropped, and the kept text only has its point
    // turned into a comma: 1.0 becomes 1,0.
    EXPECT_EQ(s.PressAxis, (std::vector<std::string>{"0,5", "1,0"}));
    // Of five items two survive. The others lack a slash, lack the first number, or have a
    // negative second number.
    ASSERT_EQ(s.KPress.Count(), 2);
    EXPECT_DOUBLE_EQ(s.KPress.Get(0)->A, 0.5);
    EXPECT_DOUBLE_EQ(s.KPress.Get(1)->A, 1.2);
    EXPECT_DOUBLE_EQ(s.KPress.Get(1)->B, 20);
    EXPECT_EQ(TKPressList::PairText(*s.KPress.Get(1)), "1,200 / 20,0");
    EXPECT_EQ(s.LokoSeries, (std::vector<std::string>{"ВЛ80С", "2ТЭ10 М", "ЧС7"}));

    ASSERT_EQ(s.Directions.Count(), 2);  // stops at the first missing number
    const TDirection& even = s.Directions.Get(0);
    EXPECT_EQ(even.Name, "Чётное");
    EXPECT_EQ(even.Index, 1);
    EXPECT_EQ(even.Ways.Join(','), "1,2");  // stops at x, keeps what came before
    EXPECT_EQ(even.Policy, 0);
    // Spaces around a number are ignored and a repeated way is kept once, so "3, 4 ,3" gives two
    // ways.
    EXPECT_EQ(s.Directions.Get(1).Ways.Join(','), "3,4");
    // A policy may be stored as its full text as well as by number, as in the first direction.
    EXPECT_EQ(s.Directions.Get(1).Policy, 2);
    // The lookup goes by the Index field, not by position: index 2 sits at position 1.
    EXPECT_EQ(s.Directions.NameByIndex(2), "Нечётное");
    // Index 4 belongs to NameDir3, which is not reached because NameDir2 is absent.
    EXPECT_FALSE(s.Directions.NameByIndex(4));
    EXPECT_EQ(s.WayName(1, 2), "Путь 2а");
    EXPECT_EQ(s.WayName(1, 3), "");

    ASSERT_TRUE(s.BasePressure);
    // Stored pressures are multiplied by ten when the unit is МПа: 0,2 becomes 2.0.
    EXPECT_DOUBLE_EQ(s.BasePressure->PressBlow(), 2.0);  // МПа on disk
    EXPECT_DOUBLE_EQ(s.BasePressure->PressAfterCloseTrain(), 5.0);
    EXPECT_DOUBLE_EQ(s.BasePressure->SpeedFluencyAtm(), 0.0025);
    ASSERT_TRUE(s.PrintSetting);
    EXPECT_EQ(s.PrintSetting->EconomMode(), 3);
    EXPECT_EQ(s.PrintSetting->TimeDelimeter(), -1);
    // A key that is present but empty gives the default path, just as an absent key does on the
    // next line.
    EXPECT_EQ(s.PrintSetting->CommentsReportPath(), "Report\\comments.fr3");
    EXPECT_EQ(s.PrintSetting->UsersMonitoringPath(), "Report\\monitoring.fr3");
}

TEST(Settings, MissingFileKeepsTheConstructorDefaults) {
    TempDir dir;
    TVoktSettings s;
    EXPECT_FALSE(s.Load(dir.File("none.ini")));
    // A failed load for want of a file leaves the object as constructed: no file name is taken and
    // no BasePressure is created.
    EXPECT_TRUE(s.FileName.empty());
    EXPECT_EQ(s.FlowStendInterval, 100);
    EXPECT_EQ(s.TimeAfteZO, 120);
    EXPECT_EQ(s.TimeBeforeZO, 120);
    EXPECT_FALSE(s.BasePressure);
    EXPECT_EQ(s.Directions.Count(), 0);
}

TEST(Settings, GarbageFileGivesDefaultsAndNoCrash) {
    TempDir dir;
    // The explicit length keeps the zero byte, at which a plain C string would end.
    std::string junk("\xFF\xFE\0", 3);
    junk += "garbage\r\n[VOKT\r\n=\r\nFlowStendPorog\r\n[VOKT]\r\nFlowStendPorog=-5\r\n"
                       "PressureMax=-3\r\nCommentCount=999999999999\r\nStartMode= 2 \r\n[VOKT]\r\nStartMode=9\r\n";
    junk += std::string(5000, 'x') + "\r\n";
    const std::string path = dir.Write("config.ini", junk);
    TVoktSettings s;
    EXPECT_FALSE(s.Load(path));  // no directions
    // A negative threshold is taken as written; there is no range check on this key.
    EXPECT_EQ(s.FlowStendPorog, -5);
    EXPECT_EQ(s.PressureMax, 8);
    // The number in the file does not fit an int, so the default is used.
    EXPECT_EQ(s.CommentCount, 20);
    EXPECT_EQ(s.StartMode, 2);  // first section wins
    // The base pressures are created although the file has no such section and Load returned
    // false.
    EXPECT_TRUE(s.BasePressure);

    // A write-back changes its one line and keeps the garbage around it.
    s.SetBackUp(true);
    std::string expected = junk;
    // The searched line is 15 bytes long with its line end, so the new key lands at the end of the
    // first complete VOKT section, ahead of the second one.
    expected.insert(expected.find("StartMode= 2 \r\n") + 15, "BackUp=1\r\n");
    EXPECT_EQ(ReadAll(path), expected);
}

TEST(Settings, WriteBacksTouchOnlyTheirKey) {
    TempDir dir;
    const std::string original = Cp(kConfig);
    const std::string path = dir.Write("config.ini", original);
    TVoktSettings s;
    s.Load(path);

    s.SetBackUp(false);  // already held: nothing written
    EXPECT_EQ(ReadAll(path), original);
    s.SetBackUp(true);
    std::string expected = original;
    // Only the eight bytes of the old key and value are replaced; every other byte must match the
    // original.
    expected.replace(expected.find("BackUp=0"), 8, "BackUp=1");
    EXPECT_EQ(ReadAll(path), expected);

    s.SetRegSmena(true);
    EXPECT_TRUE(platform::TIniFile(path).ReadBool("VOKT", "RegSmena", false));
    // A key that did not exist is added after the last one of its section, before the next section
    // header.
    EXPECT_NE(ReadAll(path).find("BackUp=1\r\nRegSmena=1\r\n[Directions]"), std::string::npos);

    s.PrintSetting->SetEconom(true);
    s.PrintSetting->SetEconomMode(3);  // same as stored: no write
    EXPECT_TRUE(platform::TIniFile(path).ReadBool("Print", "Econom", false));
    EXPECT_TRUE(s.PrintSetting->Econom());

    s.AutoSettings->SetKPress(1, 2, 7);
    s.AutoSettings->SetKPress(0, 2, 9);  // positions start at 1
    EXPECT_EQ(s.AutoSettings->KPress(1, 2), 7);
    // Position 0 was refused, so reading it gives -1, the same answer as for a cell that was never
    // set.
    EXPECT_EQ(s.AutoSettings->KPress(0, 2), -1);
    EXPECT_EQ(s.AutoSettings->Multip(1, 1), -1);
    // A match at position 0 means the file still begins with its comment line in the original
    // encoding.
    EXPECT_EQ(ReadAll(path).rfind(Cp("; станция\r\n"), 0), 0u);
}

// The settings and the print settings keep the file as they read it; a
// write-back must not put that older view back over keys written since.
TEST(Settings, WriteBackKeepsKeysWrittenSinceTheLoad) {
    TempDir dir;
    const std::string path = dir.Write("config.ini", Cp(kConfig));
    TVoktSettings s;
    s.Load(path);
    EXPECT_FALSE(s.PrintSetting->Econom());  // the print settings have read the file too
    // Three objects write in turn to one file. Each write has to start from the current contents
    // of the file, or it would drop the keys of the writers before it.
    s.AutoSettings->SetMultip(2, 3, 5);
    s.PrintSetting->SetPrintFlow(true);
    s.SetRegSmena(true);
    s.SetBackUp(true);

    // Reads the file anew, so the checks see what reached the disk and not values held in memory.
    const platform::TIniFile file(path);
    EXPECT_TRUE(file.ReadBool("Print", "PrintFlow", false));
    EXPECT_EQ(file.ReadInteger("AutoSettings", "Multip2_3", -1), 5);
    EXPECT_TRUE(file.ReadBool("VOKT", "RegSmena", false));
    EXPECT_TRUE(file.ReadBool("VOKT", "BackUp", false));
    EXPECT_EQ(s.WayName(1, 2), "Путь 2а");
}

TEST(Settings, FailedWriteBackReachesTheCaller) {
    TempDir dir;
    TVoktSettings s;
    s.Load(dir.Write("config.ini", Cp(kConfig)));
    // The parent of this path is a plain file, so opening it fails whatever the user's permissions
    // are.
    s.FileName = dir.Write("blocker", "x") + "/config.ini";  // cannot be written by anyone
    EXPECT_THROW(s.SetRegSmena(true), platform::EFileError);
}

TEST(Settings, DirectionIndicesFromTheFile) {
    struct Case {
        const char* what;
        const char* section;
        std::vector<int> indices;
    };
    // An index that is empty, unreadable or too large for an int is replaced by the position
    // counted from 0, so 99999999999 in the third entry gives 2. Negative numbers that fit are
    // kept. In the last case the missing NameDir1 ends the list, and the complete entry after it
    // is not read.
    const Case cases[] = {
        {"largest index, then one without a number: the position is its index",
         "IndexDir0=2147483647\r\nNameDir0=A\r\nIndexDir1=\r\nNameDir1=B\r\n", {2147483647, 1}},
        {"unreadable and negative indices", "IndexDir0=x\r\nNameDir0=A\r\nIndexDir1=-2147483648\r\nNameDir1=B\r\n"
         "IndexDir2=99999999999\r\nNameDir2=C\r\n", {0, -2147483648, 2}},
        {"a number without a name ends the list", "IndexDir0=3\r\nNameDir0=A\r\nIndexDir1=4\r\nIndexDir2=5\r\nNameDir2=C\r\n",
         {3}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        TVoktSettings s;
        EXPECT_TRUE(s.Load(dir.Write("config.ini", std::string("[Directions]\r\n") + c.section))) << c.what;
        std::vector<int> got;
        for (int i = 0; i < s.Directions.Count(); ++i)
            got.push_back(s.Directions.Get(i).Index);
        EXPECT_EQ(got, c.indices) << c.what;
    }
}

TEST(SettingsLists, NewDirectionTakesAnIndexNoOtherHas) {
    struct Case {
        std::vector<int> existing;
        int expected;
    };
    // The new index is one above the largest, but at least 1, so -5 alone gives 1. In the last row
    // the largest has no successor; 1 and 2 are taken, which leaves 3.
    const Case cases[] = {
        {{}, 1},
        {{7}, 8},
        {{-5}, 1},
        // Past the largest int the lowest free positive index is taken.
        {{2147483647}, 1},
        {{2, 2147483647, 1, 4}, 3},
    };
    for (const auto& c : cases) {
        TDirectionList dirs;
        // Add has already assigned an index by itself; it is overwritten here to set up the case.
        for (int index : c.existing)
            dirs.Add().Index = index;
        EXPECT_EQ(dirs.Add().Index, c.expected) << ::testing::PrintToString(c.existing);
    }
}

TEST(SettingsLists, ChannelWaysAndAddresses) {
    TChannelWays ways;
    EXPECT_FALSE(ways.Parse("  ", ','));
    EXPECT_TRUE(ways.Parse("5;3;5; 1", ';'));
    // Negative ways are ignored, so the list stays at three.
    ways.Add(-1);
    EXPECT_EQ(ways.Join(','), "5,3,1");
    ways.Sort();
    EXPECT_EQ(ways.Join(' '), "1 3 5");
    // Reading past the end gives -1.
    EXPECT_EQ(ways.Get(3), -1);
    EXPECT_TRUE(ways.Contains(3));
    // The second number overflows, so the parse reports failure, yet the 7 read before it stays in
    // the list.
    EXPECT_FALSE(ways.Parse("7,99999999999", ','));
    EXPECT_TRUE(ways.Contains(7));

    TMiAddressList mi;
    // An unreadable address is skipped and reading goes on, whereas a list of ways stops there.
    // 258 is 0x102, whose low byte is 2.
    mi.Parse("1;x;258;3", ';');
    EXPECT_EQ(mi.Join(','), "1,2,3");  // low byte of 258
    mi.Parse("  ", ';');
    EXPECT_EQ(mi.Count(), 3);  // an empty text leaves the list
    EXPECT_FALSE(mi.Get(3));

    TDirectionList dirs;
    EXPECT_EQ(dirs.Add().Index, 1);
    dirs.Get(0).Index = 7;
    EXPECT_EQ(dirs.Add().Index, 8);
    // The default name is the position counted from 0, not the index, which is 8 here.
    EXPECT_EQ(dirs.Get(1).Name, "1");
}
