// ovitctl users on a copy of the demo station: adding, giving a typed card
// key, deleting; and the demo's own two users.
#include "RunOvitctl.h"

#include <gtest/gtest.h>

using tooltest::Contains;
using tooltest::RunOvitctl;

namespace {

// Every test gets its own copy of the station under dir_, and home_ names that copy on each
// command line, so users added in one test are not there in the next.
class OvitctlUsers : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = tooltest::CopyDemoStation(dir_.File("station"));
        // A failed assertion here is fatal and keeps the test body from running on a station that
        // ovitctl cannot list.
        ASSERT_EQ(Users("list").code, 0);
    }
    tooltest::RunResult Users(const std::string& args) {
        return RunOvitctl(dir_.Path(), "--home " + home_ + " users " + args);
    }
    // `users add` with the password on standard input, as a script gives it.
    int Add(const std::string& args) {
        dir_.Write("password.txt", "1111\n");
        // RunOvitctl ties standard input to /dev/null, so the password needs a command line of its
        // own. Its output is dropped and only the exit code tells how the add went.
        const std::string cmd = std::string(OVITCTL_PATH) + " --home " + home_ + " users add " + args + " <" +
                                dir_.File("password.txt") + " >/dev/null 2>&1";
        const int status = std::system(cmd.c_str());
        // -1 stands for a run that did not exit by itself, such as one ended by a signal; it never
        // equals the 0 the tests expect.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testutil::TempDir dir_;
    std::string home_;
};

TEST_F(OvitctlUsers, ATypedKeyMustCheckAndBelongToOneUserWhileTheUserLasts) {
    ASSERT_EQ(Add("ivanov Иванов Иван Иванович"), 0);
    ASSERT_EQ(Add("petrov Петров Пётр"), 0);
    // Typed in lower case and without the dash, yet reported in capitals with the dash before the
    // last two digits.
    const auto given = Users("card ivanov --key 01a2b3c4d5e6f785");
    EXPECT_EQ(given.code, 0) << given.err;
    EXPECT_TRUE(Contains(given.out, "Ключ 01A2B3C4D5E6F7-85 выдан: Иванов И.И.")) << given.out;

    // The first key differs from ivanov's only in its last two digits. The last case names a key
    // that is also taken, but the unknown login is what gets reported.
    struct Case {
        const char* args;
        const char* message;
    } const refused[] = {
        {"card petrov --key 01A2B3C4D5E6F7-86", "Неверный ключ"},
        {"card petrov --key 01A2B3C4D5E6F7-85", "Этот ключ уже выдан пользователю Иванов И.И."},
        {"card nobody --key 01A2B3C4D5E6F7-85", "Пользователь \"nobody\" не найден."},
    };
    for (const Case& c : refused) {
        const auto r = Users(c.args);
        EXPECT_EQ(r.code, 1) << c.args;
        EXPECT_TRUE(Contains(r.err, c.message)) << c.args << ": " << r.err;
    }

    const auto del = Users("del ivanov");
    EXPECT_EQ(del.code, 0) << del.err;
    const auto list = Users("list");
    EXPECT_FALSE(Contains(list.out, "ivanov")) << list.out;
    EXPECT_TRUE(Contains(list.out, "petrov")) << list.out;
    // The deleted user's card and login are free again.
    EXPECT_EQ(Users("card petrov --key 01A2B3C4D5E6F7-85").code, 0);
    EXPECT_EQ(Add("ivanov Иваненко Иван"), 0);
}

TEST_F(OvitctlUsers, TheDemoStationsOperatorsHoldTheDemoCards) {
    // OVIT_SOURCE_DIR must be set, since a std::string cannot be built from the null that getenv
    // returns otherwise.
    const std::string cmd = std::string(std::getenv("OVIT_SOURCE_DIR")) + "/scripts/seed-demo-users " +
                            OVITCTL_PATH + " " + home_ + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto list = Users("list");
    // A row is login, short name and card key parted by tabs; the closing newline shows that
    // nothing follows the key.
    EXPECT_TRUE(Contains(list.out, "ivanov\tИванов И.И.\t01A2B3C4D5E6F7-85\n")) << list.out;
    EXPECT_TRUE(Contains(list.out, "petrov\tПетров П.П.\t0112345678ABCD-82\n")) << list.out;
}

}  // namespace
