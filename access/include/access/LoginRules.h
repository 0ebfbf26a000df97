#pragma once
// What the log-in dialog shows for each kind of log-in: which controls are
// enabled, which of the login edit and the user list stands in their place,
// what the login edit holds and where the focus goes; and its caption.
#include <string>

namespace access_core {

enum TLoginFocus { lfNone, lfUserList, lfPassword };

struct TLoginControls {
    bool LoginEnabled = false;     // lblLogin, tbLogin
    bool PasswordEnabled = false;  // lblPassword, tbPassword
    bool ShowUserList = false;     // cbLogin in place of tbLogin
    std::string LoginText;         // tbLogin's text
    TLoginFocus Focus = lfNone;
};

TLoginControls LoginControls(int kind);

struct TLoginCaption {
    std::string Caption;
    std::string Label;
};
TLoginCaption LoginCaption(bool enableRadio);

}  // namespace access_core
