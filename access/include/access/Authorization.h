#pragma once
// The log-in rules: which port the reader is on, the sign-in request the
// dialog builds, finding the user, the log lines, the current operator and
// the one logged-in user. Windows only show this and forward clicks.
#include "journal/Users.h"

#include <functional>
#include <memory>
#include <string>

namespace app { class TVoktSettings; }
namespace journal { class TVoktDataBase; }

namespace access_core {

// The reader's port from the setting ELock ("COM3"): the number after the
// first three characters. Error holds the operator's message when there is none.
struct TReaderPort {
    int Port = 0;
    std::string Error;
    bool Ok() const { return Error.empty(); }
};
TReaderPort ReaderPort(const std::string& eLock);

// Blanks and control characters off both ends, as the dialogs trim.
std::string TrimText(const std::string& text);

// The request of one attempt: kind 1 takes the chosen user's login and the
// trimmed password, kind 2 the login "Admin" and the trimmed password, kind
// 0 the key read from the card (empty when none was read).
journal::TSign MakeSign(int kind, const std::string& login, const std::string& password,
                        const std::string& cardKey);

class TAuthorization {
public:
    TAuthorization(journal::TVoktDataBase& journal, app::TVoktSettings& settings);
    // Logs the current user out, without a new log-in.
    ~TAuthorization();
    TAuthorization(const TAuthorization&) = delete;
    TAuthorization& operator=(const TAuthorization&) = delete;

    // Starts a log-in: the first one may be cancelled, a relogin may not.
    // False when somebody is logged in already.
    bool BeginLogin(bool relogin);
    bool CancelAllowed() const { return cancelAllowed_; }

    // One attempt. Found: the user becomes the current one (an ordinary
    // user's short name becomes CurrentOperator), OnLogin fires, true.
    // Not found: the attempt is logged with its kind and login, false.
    bool SignIn(const journal::TSign& sign);
    // "Отмена" while allowed: logged, true; refused during a relogin.
    bool Cancel();
    // Releases the user (closing its login record) and fires OnLogout.
    void Logout();

    const journal::TUser* User() const { return user_.get(); }

    std::function<void(const journal::TUser&)> OnLogin;
    std::function<void()> OnLogout;

private:
    journal::TVoktDataBase& journal_;
    app::TVoktSettings& settings_;
    std::unique_ptr<journal::TUser> user_;
    bool cancelAllowed_ = true;
};

// The administrator's password every station once shipped with. A station
// still on it warns at each administrator log-in until it is changed.
constexpr const char* OldAdminPassword = "Ruvelo3";
constexpr const char* OldAdminPasswordWarning =
    "Пароль администратора не менялся с заводского значения.\r\n"
    "Смените его: Авторизация - Пользователи - \"Пароль администратора\".";
bool AdminOnOldPassword(journal::TVoktDataBase& journal);
// Sets the administrator's password: the trimmed text, not empty. Empty
// when done, else the operator's message.
std::string ChangeAdminPassword(journal::TVoktDataBase& journal, const std::string& password);

// Two users may not share a login or a card key, and the names must fit the
// journal's Windows-1251 columns (a '?' stored in place of a letter would
// lock the user out). Empty when `user` may be stored as it is, else the
// operator's message.
std::string CheckUser(journal::TVoktDataBase& journal, const journal::TUser& user);
// AddUser/UpdateUser after that check; `error` gets the message.
bool AddUserChecked(journal::TVoktDataBase& journal, const journal::TUser& user, std::string& error);
bool UpdateUserChecked(journal::TVoktDataBase& journal, const journal::TUser& user, std::string& error);

}  // namespace access_core
