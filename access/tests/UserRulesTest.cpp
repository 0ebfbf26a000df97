// The user editor's and the password dialog's checks.
#include "access/UserRules.h"

#include <gtest/gtest.h>

namespace {

using access_core::CheckNewPassword;
using access_core::CheckUserFields;
using access_core::TUserFields;

TEST(UserRules, EditorRefusesWithRedLabelsOrAMessage) {
    // The third and fifth fields are empty here and still pass, so they are optional. The second
    // password differs from the first only by its outer blanks.
    const TUserFields good{"Иванов", "Иван", "", "ivanov", "", "пароль", " пароль "};
    struct Case {
        const char* name;
        TUserFields f;
        bool isNew;
        bool ok, surname, nameRed, login, passwords;
        bool message;
    };
    // Each case changes its own copy of the good fields, so whatever is refused comes from that
    // change alone.
    auto with = [&](auto change) {
        TUserFields f = good;
        change(f);
        return f;
    };
    // For an existing user the password fields are ignored, even when they differ. The emoji case
    // sets both passwords alike, so the refusal comes from the character and not from a mismatch.
    const Case cases[] = {
        {"a new user, passwords equal once trimmed", good, true, true, false, false, false, false, false},
        {"blank surname, name and login",
         with([](TUserFields& f) { f.Surname = " "; f.Name = ""; f.Login = "\t"; }), true, false, true, true, true,
         false, false},
        {"passwords differ", with([](TUserFields& f) { f.Password2 = "другой"; }), true, false, false, false, false,
         true, false},
        {"one password empty: refused, labels black", with([](TUserFields& f) { f.Password2 = "  "; }), true, false,
         false, false, false, false, false},
        {"an existing user needs no password",
         with([](TUserFields& f) { f.Password = ""; f.Password2 = "x"; }), false, true, false, false, false, false,
         false},
        {"a letter Windows-1251 lacks", with([](TUserFields& f) { f.Surname = "Łukasz"; }), true, false, false, false,
         false, false, true},
        {"an emoji in the password", with([](TUserFields& f) { f.Password = f.Password2 = "п😀"; }), true, false,
         false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = CheckUserFields(c.f, c.isNew);
        // Compared on its own because a refusal need not leave a mark: one empty password gives
        // neither a red label nor a message.
        EXPECT_EQ(got.Ok(), c.ok);
        EXPECT_EQ(got.SurnameRed, c.surname);
        EXPECT_EQ(got.NameRed, c.nameRed);
        EXPECT_EQ(got.LoginRed, c.login);
        EXPECT_EQ(got.PasswordsRed, c.passwords);
        EXPECT_EQ(!got.Message.empty(), c.message);
    }
}

// The first field is looked at before the second, so two empty fields mark only the first. A
// mismatch marks both, as neither can be called the wrong one.
TEST(UserRules, PasswordDialogMarksTheFirstFault) {
    struct Case {
        const char* p1;
        const char* p2;
        bool mark1, mark2;
        const char* hint;
        const char* accepted;
    } const cases[] = {
        {"", "", true, false, "Поле обязательно для заполнения", ""},
        {"  ", "  ", true, false, "Поле обязательно для заполнения", ""},
        {"abc", "", false, true, "Поле обязательно для заполнения", ""},
        {"abc", "abd", true, true, "Пароли должны совпадать.", ""},
        {"abc", "ABC", true, true, "Пароли должны совпадать.", ""},
        {" abc", "abc ", false, false, "", "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.p1) + "|" + c.p2);
        const auto got = CheckNewPassword(c.p1, c.p2);
        EXPECT_EQ(got.Mark1, c.mark1);
        EXPECT_EQ(got.Mark2, c.mark2);
        EXPECT_EQ(got.Hint, c.hint);
        EXPECT_EQ(got.Accepted, c.accepted);
        // Success goes with a non-empty accepted text: " abc" and "abc " pass as "abc", while
        // blanks alone never do.
        EXPECT_EQ(got.Ok(), *c.accepted != '\0');
    }
}

TEST(UserRules, ATypedKeyMustBeWholeAndCheck) {
    // Outer blanks, lower case and a missing dash are forgiven, and the result is always in the
    // form with the dash. Another sign in place of the dash, a digit too few or too many, or a
    // letter beyond F is refused.
    struct Case {
        const char* typed;
        const char* key;  // "" when refused
    } const cases[] = {
        {"01A2B3C4D5E6F7-85", "01A2B3C4D5E6F7-85"},
        {" 01a2b3c4d5e6f785 ", "01A2B3C4D5E6F7-85"},
        {"0112345678ABCD-82", "0112345678ABCD-82"},
        {"01A2B3C4D5E6F7-86", ""},   // the check byte does not fit
        {"01A2B3C4D5E6F7-8", ""},
        {"01A2B3C4D5E6F7-855", ""},
        {"01A2B3C4D5E6G7-85", ""},
        {"01A2B3C4D5E6F7+85", ""},
        {"", ""},
    };
    // A refused key comes back without a value, which is turned into "" to match the table.
    for (const Case& c : cases)
        EXPECT_EQ(access_core::TypedKey(c.typed).value_or(""), c.key) << c.typed;
}

}  // namespace
