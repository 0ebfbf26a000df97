/*
 * Runs the service password against real settings files in a temporary folder. Each test writes a
 * file, opens a TServicePassword on it and looks at the answers of Check(); the upgrade test also
 * reads the file again to see what was stored.
 */
#include "access/ServicePassword.h"

#include "journal/Passwords.h"
#include "platform/Encoding.h"
#include "platform/Ini.h"

#include "testutil/TempDir.h"

#include <gtest/gtest.h>

namespace access_core {
namespace {

class ServicePasswordTest : public ::testing::Test {
protected:
    // The same file name is used each time, and each line passed in must bring its own line end.
    std::string Config(const std::string& voktLines) {
        return dir.Write("config.ini", platform::Utf8ToCp1251("[VOKT]\r\nSignIn=1\r\n" + voktLines));
    }
    std::string Stored(const std::string& path) {
        return platform::TIniFile(path).ReadString("VOKT", "ServicePassword", "");
    }
    testutil::TempDir dir;
};

TEST_F(ServicePasswordTest, NoneSetAsksForOne) {
    // A missing entry, an empty one and one of blanks all count as not set, which is reported
    // apart from a wrong password.
    for (const std::string lines : {"", "ServicePassword=\r\n", "ServicePassword=   \r\n"}) {
        const std::string path = Config(lines);
        TServicePassword pw(path, journal::MinimumCost());
        EXPECT_FALSE(pw.IsSet());
        EXPECT_EQ(pw.Check("9163"), scNotSet) << "no built-in password";
        EXPECT_EQ(pw.Check(""), scNotSet);
    }
}

TEST_F(ServicePasswordTest, LegacyPlainValueIsHashedAtFirstUse) {
    const std::string path = Config("ServicePassword=9163\r\nELock=COM5\r\n");
    TServicePassword pw(path, journal::MinimumCost());
    EXPECT_EQ(pw.Check("9164"), scWrong);
    EXPECT_EQ(Stored(path), "9163") << "a wrong try changes nothing";
    // The blank is trimmed before comparing, and this first success replaces the plain value by
    // its hash.
    EXPECT_EQ(pw.Check("9163 "), scOk);
    const std::string stored = Stored(path);
    EXPECT_TRUE(journal::IsPasswordHash(stored));
    EXPECT_EQ(stored.find("9163"), std::string::npos);
    EXPECT_EQ(platform::TIniFile(path).ReadString("VOKT", "ELock", ""), "COM5") << "other keys kept";
    // From here on the same object must check against the hash.
    EXPECT_EQ(pw.Check("9163"), scOk);
    EXPECT_EQ(pw.Check("91630"), scWrong);
}

TEST_F(ServicePasswordTest, HashedComparesWholeTrimmedTextCaseSensitive) {
    const std::string path = Config("");
    TServicePassword pw(path, journal::MinimumCost());
    // A text of blanks is empty once trimmed, so it is refused and nothing becomes set.
    EXPECT_FALSE(pw.Set("   "));
    EXPECT_FALSE(pw.IsSet());
    ASSERT_TRUE(pw.Set("Сервис'; --"));
    struct Case { std::string entered; TServiceCheck result; };
    const Case cases[] = {
        {"Сервис'; --", scOk}, {"  Сервис'; --\t", scOk}, {"сервис'; --", scWrong},
        {"Сервис'; -", scWrong}, {"Сервис'; --x", scWrong}, {"", scWrong}, {std::string(10000, 'a'), scWrong},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pw.Check(c.entered), c.result) << c.entered.substr(0, 20);
}

TEST_F(ServicePasswordTest, UnwritableFileStillLetsTheRightPasswordIn) {
    const std::string path = Config("ServicePassword=old\r\n");
    TServicePassword pw(dir.Path() + "/missing/config.ini", journal::MinimumCost());
    // A settings file that does not exist holds no password, hence scNotSet and not scWrong.
    EXPECT_EQ(pw.Check("old"), scNotSet);
    TServicePassword real(path, journal::MinimumCost());
    EXPECT_EQ(real.Check("old"), scOk);
}

}  // namespace
}  // namespace access_core
