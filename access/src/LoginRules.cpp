/*
 * Derives the login window's starting state from the kind of login, and its titles from the radio
 * flag, without keeping any state.
 */
#include "access/LoginRules.h"

#include "journal/Users.h"

namespace access_core {

TLoginControls LoginControls(int kind) {
    TLoginControls c;
    c.LoginEnabled = kind == journal::skLogin;
    c.PasswordEnabled = kind != journal::skCard;
    c.ShowUserList = kind == journal::skLogin;
    c.LoginText = kind == journal::skAdmin ? "Admin" : "";
    // For a kind other than these two, Focus keeps the default of TLoginControls.
    if (kind == journal::skLogin)
        c.Focus = lfUserList;
    else if (kind == journal::skAdmin)
        c.Focus = lfPassword;
    return c;
}

TLoginCaption LoginCaption(bool enableRadio) {
    if (enableRadio)
        return {"Вход в сисему ВОКТ-Радио", "ВОКТ-Радио"};
    return {"Вход в сисему ВОКТ", "ВОКТ"};
}

}  // namespace access_core
