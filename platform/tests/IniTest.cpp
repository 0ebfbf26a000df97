#include "platform/Errors.h"
#include "platform/Ini.h"
#include "platform/Encoding.h"
#include "testutil/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using testutil::ReadAll;
using testutil::TempDir;

namespace {

const std::string kFile =
    "; demo settings\r\n"
    "[VOKT]\r\n"
    "PressureUnit = 0 \r\n"
    "Name=\"  quoted  \"\r\n"
    "Single='x'\r\n"
    "Mixed=\"a'\r\n"
    "garbage line without equals\r\n"
    "Hex=0x1F\r\n"
    "Dollar=$10\r\n"
    "Neg=-42\r\n"
    "Float=4,5\r\n"
    "Big=99999999999\r\n"
    "pressureunit=2\r\n"
    "=orphan value\r\n"
    "\r\n"
    "[vokt]\r\n"
    "Second=1\r\n"
    "\r\n"
    "[Путь]\r\n"
    "Имя=Главный\r\n";

}  // namespace

TEST(Ini, ReadsWithProfileSemantics) {
    TempDir dir;
    const std::string path = dir.Write("config.ini", Utf8ToCp1251(kFile));
    TIniFile ini(path);
    ASSERT_TRUE(ini.Exists());

    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case strings[] = {
        {"VOKT", "PressureUnit", "0"},      // trimmed, first match wins
        {"vokt", "PRESSUREUNIT", "0"},      // case-insensitive
        {"VOKT", "Name", "  quoted  "},     // matching quotes removed, inside kept
        {"VOKT", "Single", "x"},
        {"VOKT", "Mixed", "\"a'"},          // quotes that do not match stay
        {"VOKT", "Second", "dflt"},         // only the first section of a name is read
        {"VOKT", "garbage line without equals", "dflt"},
        {"путь", "ИМЯ", "Главный"},          // Cyrillic names fold case too
        {"Missing", "Key", "dflt"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;

    const std::pair<const char*, int> ints[] = {
        {"PressureUnit", 0}, {"Hex", 31}, {"Dollar", 16}, {"Neg", -42},
        {"Float", 7},  // not a whole integer: default
        {"Big", 7},    // out of range: default
        {"Name", 7}, {"Nothing", 7},
    };
    for (const auto& [key, expected] : ints)
        EXPECT_EQ(ini.ReadInteger("VOKT", key, 7), expected) << key;
    EXPECT_TRUE(ini.ReadBool("VOKT", "Neg", false));
    EXPECT_FALSE(ini.ReadBool("VOKT", "PressureUnit", true));
    EXPECT_TRUE(ini.ReadBool("VOKT", "Nothing", true));

    EXPECT_TRUE(ini.SectionExists("путь"));
    EXPECT_TRUE(ini.ValueExists("VOKT", "hex"));
    EXPECT_FALSE(ini.ValueExists("VOKT", "Second"));
    const auto keys = ini.ReadSection("VOKT");
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(keys.front(), "PressureUnit");
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "pressureunit"), 0);  // a repeated key is listed once
    EXPECT_EQ(ini.ReadSections().size(), 3u);
}

TEST(Ini, WriteKeepsEveryOtherLineByteForByte) {
    TempDir dir;
    const std::string original = ";\xFF\x98 odd bytes\r\n" + Utf8ToCp1251(kFile);
    const std::string path = dir.Write("config.ini", original);
    TIniFile ini(path);

    ini.WriteString("VOKT", "pressureUNIT", "1");  // replaces the first match, spelled as written
    std::string expected = original;
    expected.replace(expected.find("PressureUnit = 0 "), 17, "pressureUNIT=1");
    EXPECT_EQ(ReadAll(path), expected);

    ini.WriteInteger("путь", "Номер", 3);  // new key lands after the section's last line
    EXPECT_EQ(TIniFile(path).ReadInteger("Путь", "номер", 0), 3);
    EXPECT_NE(ReadAll(path).find(Utf8ToCp1251("Имя=Главный\r\nНомер=3\r\n")), std::string::npos);

    ini.WriteBool("New", "Flag", true);  // a missing section is created at the end
    const std::string after = ReadAll(path);
    EXPECT_NE(after.find("\r\n[New]\r\nFlag=1\r\n"), std::string::npos);
    EXPECT_EQ(after.rfind(";\xFF\x98 odd bytes\r\n", 0), 0u);
    EXPECT_EQ(TIniFile(path).ReadString("VOKT", "PressureUnit", ""), "1");
}

// Writes that insert lines move every line after them; the object's own
// reads must still see exactly what a fresh read of the file sees.
TEST(Ini, ReadsAfterWritesMatchTheFile) {
    TempDir dir;
    const std::string path = dir.Write("moved.ini",
                                       "[A]\r\nK1=1\r\n\r\n[B]\r\nK2=2\r\n[a]\r\nK3=3\r\n[C]\r\nk2=x\r\nK2=y\r\n");
    TIniFile ini(path);
    ini.WriteString("A", "New", "n");  // inserted: [B], [a] and [C] move down
    ini.WriteString("b", "K2", "22");  // replaced in place
    ini.WriteString("D", "K4", "4");   // a new section at the end
    ini.WriteString("A", "K3", "33");  // only the repeated [a] had it: lands in the first
    const TIniFile fresh(path);

    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {"A", "K1", "1"}, {"a", "new", "n"}, {"A", "K3", "33"}, {"B", "K2", "22"},
        {"C", "K2", "x"}, {"D", "K4", "4"},  {"B", "K1", "-"},  {"E", "K1", "-"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ini.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(fresh.ReadString(c.section, c.key, "-"), c.expected) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ini.ReadSection("a"), (std::vector<std::string>{"K1", "New", "K3"}));
    EXPECT_EQ(ini.ReadSection("C"), (std::vector<std::string>{"k2"}));
    EXPECT_EQ(ini.ReadSections(), fresh.ReadSections());
}

// Every section and key of a large file is found; a key is looked up in its
// own section only, even when the name recurs in every section.
TEST(Ini, FindsEveryKeyOfAFileWithManySections) {
    TempDir dir;
    std::string text = "[Directions]\r\n";
    for (int n = 0; n < 2000; ++n)
        text += "IndexDir" + std::to_string(n) + "=" + std::to_string(n * 3) + "\r\n";
    for (int n = 0; n < 2000; ++n)
        text += "[way1_" + std::to_string(n) + "]\r\nName=" + std::to_string(n * 7) + "\r\n";
    TIniFile ini(dir.Write("big.ini", text));
    for (int n = 0; n < 2000; n += 37) {
        EXPECT_EQ(ini.ReadInteger("directions", "indexdir" + std::to_string(n), -1), n * 3) << n;
        EXPECT_EQ(ini.ReadInteger("WAY1_" + std::to_string(n), "NAME", -1), n * 7) << n;
    }
    EXPECT_FALSE(ini.ValueExists("Directions", "Name"));
    EXPECT_FALSE(ini.ValueExists("way1_2000", "Name"));
    EXPECT_EQ(ini.ReadSection("Directions").size(), 2000u);
}

TEST(Ini, MissingFileIsCreatedOnWrite) {
    TempDir dir;
    const std::string path = dir.File("new.ini");
    TIniFile ini(path);
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadInteger("A", "B", 5), 5);
    ini.WriteString("A", "B", "значение");
    EXPECT_EQ(ReadAll(path), "[A]\r\nB=" + Utf8ToCp1251("значение") + "\r\n");
    EXPECT_TRUE(ini.Exists());
}

TEST(Ini, LfFilesStayLfAndALastLineWithoutNewlineIsKept) {
    TempDir dir;
    const std::string path = dir.Write("lf.ini", "[S]\nA=1\nB=2");
    TIniFile ini(path);
    ini.WriteString("S", "A", "3");
    EXPECT_EQ(ReadAll(path), "[S]\nA=3\nB=2");
    ini.WriteString("S", "C", "4");
    EXPECT_EQ(ReadAll(path), "[S]\nA=3\nB=2\nC=4");
}

TEST(Ini, FailedWriteRaisesAndLeavesTheFileWhole) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes through permissions";
    TempDir dir;
    const std::string path = dir.Write("ro.ini", "[S]\r\nA=1\r\n");
    ::chmod(path.c_str(), 0444);
    TIniFile ini(path);
    EXPECT_THROW(ini.WriteString("S", "A", "2"), EFileError);
    EXPECT_EQ(ReadAll(path), "[S]\r\nA=1\r\n");
}

TEST(Ini, FailedWriteInAReadOnlyFolderRaisesAndLeavesNoTempFile) {
    TempDir dir;
    const std::string sub = dir.File("ro");
    ::mkdir(sub.c_str(), 0755);
    const std::string path = sub + "/x.ini";
    { std::ofstream(path) << "[S]\r\nA=1\r\n"; }
    // Root ignores permission bits; a path through a regular file fails for everyone.
    TIniFile blocked(dir.Write("file", "x") + "/x.ini");
    EXPECT_THROW(blocked.WriteString("S", "A", "2"), EFileError);

    ::chmod(sub.c_str(), 0555);
    TIniFile ini(path);
    if (::geteuid() != 0) {
        EXPECT_THROW(ini.WriteString("S", "A", "2"), EFileError);
        EXPECT_EQ(ReadAll(path), "[S]\r\nA=1\r\n");
    }
    ::chmod(sub.c_str(), 0755);
    for (const auto& e : std::filesystem::directory_iterator(sub))
        EXPECT_EQ(e.path().filename(), "x.ini");
}
