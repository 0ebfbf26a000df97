#pragma once
// What the user editor and the password dialog may accept: which labels turn
// red, which marks show, what may be stored. The windows only show this.
#include <optional>
#include <string>

namespace access_core {

// The editor's fields as typed.
struct TUserFields {
    std::string Surname;
    std::string Name;
    std::string MiddleName;
    std::string Login;
    std::string Key;
    std::string Password;
    std::string Password2;
};

struct TUserCheck {
    bool SurnameRed = false;
    bool NameRed = false;
    bool LoginRed = false;
    bool PasswordsRed = false;  // both password labels
    // A refusal beyond the red labels, for a message box; empty when none.
    std::string Message;
    bool Ok() const { return !SurnameRed && !NameRed && !LoginRed && !PasswordsRed && Message.empty() && Filled; }
    bool Filled = true;  // false: a new user's password left empty (labels stay black)
};

// Surname, name and login trimmed must not be empty; a new user needs both
// passwords, equal once trimmed. Texts the journal's Windows-1251 columns
// cannot hold are refused with a message.
TUserCheck CheckUserFields(const TUserFields& fields, bool isNew);

// The password dialog: which mark shows, with which hint, and the accepted
// (trimmed) password.
enum TPasswordFocus { pfNone, pfFirst, pfSecond };
struct TPasswordCheck {
    bool Mark1 = false;
    bool Mark2 = false;
    std::string Hint;
    TPasswordFocus Focus = pfNone;
    std::string Accepted;  // set only when the check passes
    bool Ok() const { return !Accepted.empty(); }
};
TPasswordCheck CheckNewPassword(const std::string& password, const std::string& password2);

// A card key typed by hand (read on another station): 16 hexadecimal
// digits in any case, the dash before the last two optional. Its check byte
// must fit, so a typing slip never gives a user a key no card has. The key
// text as the reader gives it, or none.
std::optional<std::string> TypedKey(const std::string& text);

}  // namespace access_core
