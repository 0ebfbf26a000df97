/*
 * Checks the window state for each login kind and the titles with and without radio. The kinds are
 * given as plain numbers, so renumbering the constants makes the table fail.
 */
#include "access/LoginRules.h"

#include <gtest/gtest.h>

namespace {

using access_core::LoginControls;

TEST(LoginRules, ControlsFollowTheKind) {
    struct Case {
        int kind;
        bool login, password, list;
        const char* text;
        access_core::TLoginFocus focus;
    };
    // Only kind 1 opens the login field and the list. Kind 0 also closes the password field, as
    // the card alone identifies the user.
    const Case cases[] = {
        {0, false, false, false, "", access_core::lfNone},
        {1, true, true, true, "", access_core::lfUserList},
        {2, false, true, false, "Admin", access_core::lfPassword},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const auto got = LoginControls(c.kind);
        EXPECT_EQ(got.LoginEnabled, c.login);
        EXPECT_EQ(got.PasswordEnabled, c.password);
        EXPECT_EQ(got.ShowUserList, c.list);
        EXPECT_EQ(got.LoginText, c.text);
        EXPECT_EQ(got.Focus, c.focus);
    }
}

TEST(LoginRules, CaptionNamesTheRadioVersion) {
    EXPECT_EQ(access_core::LoginCaption(true).Caption, "Вход в сисему ВОКТ-Радио");
    EXPECT_EQ(access_core::LoginCaption(true).Label, "ВОКТ-Радио");
    EXPECT_EQ(access_core::LoginCaption(false).Caption, "Вход в сисему ВОКТ");
}

}  // namespace
