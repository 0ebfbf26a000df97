/*
 * Turns a log-in choice into a request, has the journal authenticate it and holds the resulting
 * user until logout. BeginLogin comes first and refuses while a user is held; MakeSign then builds
 * the request and SignIn may be tried repeatedly until one succeeds. The second half guards what
 * is stored: user records pass CheckUser before they reach the journal, and a new administrator
 * password is checked for length and encoding. Both halves trim with TrimText, so stored and typed
 * values are compared in the same form.
 */
#include "access/Authorization.h"

#include "app/Log.h"
#include "app/Settings.h"
#include "journal/VoktDataBase.h"
#include "platform/Encoding.h"

#include <cctype>
#include <exception>

namespace access_core {

namespace {

const char* KindName(int kind) {
    switch (kind) {
    case journal::skCard: return "Блок авторизации";
    case journal::skLogin: return "Имя/Пароль";
    case journal::skAdmin: return "Администратор";
    default: return "неизвестный способ";
    }
}

// A login typed by someone is shown in the log on one line and at a sane
// length: control characters could forge log lines, and a 10 000 character
// name would bury the rest.
std::string LoggableLogin(const std::string& text) {
    constexpr size_t limit = 64;
    std::string out;
    size_t i = 0;
    for (; i < text.size() && out.size() < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        out += c < 0x20 || c == 0x7F ? '?' : char(c);
    }
    // Reached only when text was left over. The last multi-byte character is dropped even if it
    // was whole: 40 two-byte letters fill the limit with 32, lose one and are shown as 31 letters
    // and "...".
    if (i < text.size()) {
        // Never end inside a UTF-8 sequence.
        while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
            out.pop_back();
        if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0)
            out.pop_back();
        out += "...";
    }
    return out;
}

void Log(const std::string& text, int kind = app::logSystem) {
    try {
        app::WriteLog(kind, text);
    } catch (const std::exception&) {
        // A log that cannot be written must not stop a log-in.
    }
}

// The cast matters: toupper is undefined for negative values, which a plain char can give for
// bytes above 0x7F.
std::string UpperAscii(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TReaderPort ReaderPort(const std::string& eLock) {
    TReaderPort r;
    if (eLock.empty()) {
        r.Error = "Данный тип авторизации не доступен.\r\nНе задан адрес блока авторизации.";
        return r;
    }
    // The three leading characters are skipped without being compared, so "COM3" gives "3", while
    // "COM" alone gives an empty string and the error below.
    const std::string digits = eLock.size() > 3 ? TrimText(eLock.substr(3)) : std::string();
    // Six digits at most keep std::stoi within the range of int, so it cannot throw below.
    bool ok = !digits.empty() && digits.size() <= 6;
    for (char c : digits)
        ok = ok && c >= '0' && c <= '9';
    // The order counts: std::stoi runs only once the text is known to be all digits. "COM0" passes
    // the digit test and is refused here.
    if (!ok || std::stoi(digits) < 1) {
        r.Error = "Данный тип авторизации не доступен.\r\nНе корректный адрес блока авторизации.";
        return r;
    }
    r.Port = std::stoi(digits);
    return r;
}

// Bytes are compared as unsigned, otherwise the bytes of UTF-8 letters could count as negative and
// be trimmed as blanks. Text made only of blanks gives an empty string.
std::string TrimText(const std::string& text) {
    size_t b = 0, e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

// Only the fields of the given kind are filled; an unknown kind yields a request carrying nothing
// but that kind. The chosen login is passed on untrimmed, unlike the password.
journal::TSign MakeSign(int kind, const std::string& login, const std::string& password,
                        const std::string& cardKey) {
    journal::TSign sign;
    sign.Kind = kind;
    if (kind == journal::skCard) {
        sign.Card = cardKey;
    } else if (kind == journal::skLogin) {
        sign.Login = login;
        sign.Password = TrimText(password);
    } else if (kind == journal::skAdmin) {
        sign.Login = "Admin";
        sign.Password = TrimText(password);
    }
    return sign;
}

TAuthorization::TAuthorization(journal::TVoktDataBase& journal, app::TVoktSettings& settings)
    : journal_(journal), settings_(settings) {}

// Releases the user without firing OnLogout, so a handler is not called while its owner is being
// torn down. The journal is held by reference and must still exist here.
TAuthorization::~TAuthorization() {
    user_.reset();
}

bool TAuthorization::BeginLogin(bool relogin) {
    if (user_)
        return false;
    // Stays in force over failed attempts; only a successful SignIn allows cancelling again.
    cancelAllowed_ = !relogin;
    return true;
}

bool TAuthorization::SignIn(const journal::TSign& sign) {
    std::unique_ptr<journal::TUser> user;
    // An exception from the journal goes to the database log and then counts as a failed attempt,
    // so the caller sees one kind of failure and may try again.
    try {
        user = journal_.AuthenticateUser(sign);
    } catch (const std::exception& e) {
        Log(e.what(), app::logBase);
        user.reset();
    }
    if (!user) {
        const std::string tried = sign.Kind == journal::skCard ? sign.Card : sign.Login;
        Log(std::string("Ошибка авторизации - ") + KindName(sign.Kind) + ", вход \"" + LoggableLogin(tried) + "\"");
        return false;
    }
    cancelAllowed_ = true;
    const std::string shown = user->ShortName();
    Log("Авторизация пользователя - " + shown);
    // An administrator's log-in leaves the previous operator name in the settings.
    if (!user->IsAdmin)
        settings_.CurrentOperator = shown;
    // Stored before OnLogin fires, so a handler that asks User() already gets the new user.
    user_ = std::move(user);
    if (OnLogin)
        OnLogin(*user_);
    return true;
}

// Only answers and logs; closing the dialog is left to the caller.
bool TAuthorization::Cancel() {
    if (!cancelAllowed_)
        return false;
    Log("Авторизация пользователя - отмена");
    return true;
}

void TAuthorization::Logout() {
    if (!user_)
        return;
    // Released before OnLogout fires, so the handler already sees User() as null.
    user_.reset();  // closes its login record
    if (OnLogout)
        OnLogout();
}

std::string CheckUser(journal::TVoktDataBase& journal, const journal::TUser& user) {
    for (const std::string* text : {&user.Surname, &user.Name, &user.MiddleName, &user.Login, &user.LK})
        if (!platform::FitsCp1251(*text))
            return "Текст содержит знаки, которые нельзя сохранить в журнале.";
    const auto users = journal.ListUsers();
    if (!users)
        return {};
    const std::string login = TrimText(user.Login);
    // Keys are compared without regard to ASCII letter case, logins exactly: "ab" and "AB" are the
    // same key but two different logins.
    const std::string key = UpperAscii(TrimText(user.LK));
    for (int i = 0; i < users->Count(); ++i) {
        const journal::TUser* other = users->Item(i);
        // The user's own stored record is skipped, or every update that keeps the login or key
        // would collide with itself.
        if (other->UserID == user.UserID)
            continue;
        // Empty logins and empty keys never collide, so several users may go without a card.
        if (!login.empty() && TrimText(other->Login) == login)
            return "Пользователь с именем \"" + LoggableLogin(login) + "\" уже есть.";
        if (!key.empty() && UpperAscii(TrimText(other->LK)) == key)
            return "Этот ключ уже выдан пользователю " + other->ShortName() + ".";
    }
    return {};
}

namespace {
// Shared path of adding and updating; the member pointer picks the journal call. On success
// `error` is left empty, because CheckUser's result overwrites whatever it held.
bool StoreChecked(journal::TVoktDataBase& journal, const journal::TUser& user, std::string& error,
                  bool (journal::TVoktDataBase::*store)(const journal::TUser&)) {
    error = CheckUser(journal, user);
    if (!error.empty())
        return false;
    if (!(journal.*store)(user)) {
        error = "Не удалось сохранить пользователя.";
        return false;
    }
    return true;
}
}  // namespace

bool AddUserChecked(journal::TVoktDataBase& journal, const journal::TUser& user, std::string& error) {
    return StoreChecked(journal, user, error, &journal::TVoktDataBase::AddUser);
}

bool UpdateUserChecked(journal::TVoktDataBase& journal, const journal::TUser& user, std::string& error) {
    return StoreChecked(journal, user, error, &journal::TVoktDataBase::UpdateUser);
}

bool AdminOnOldPassword(journal::TVoktDataBase& journal) {
    return journal.AdminPasswordIs(OldAdminPassword);
}

std::string ChangeAdminPassword(journal::TVoktDataBase& journal, const std::string& password) {
    // MakeSign trims the password typed at log-in too, so blanks kept here would make the stored
    // password impossible to enter.
    const std::string text = TrimText(password);
    if (text.empty())
        return "Пароль не может быть пустым.";
    if (!platform::FitsCp1251(text))
        return "Текст содержит знаки, которые нельзя сохранить в журнале.";
    if (!journal.SetAdminPassword(text))
        return "Не удалось сохранить пароль.";
    Log("Пароль администратора изменён");
    return {};
}

}  // namespace access_core
