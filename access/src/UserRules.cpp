/*
 * Checks what is typed in the user forms before it is stored. The results say which fields to
 * mark, which message to show and where to put the focus. Text is judged after trimming, and text
 * outside Windows-1251 is refused.
 */
#include "access/UserRules.h"

#include "access/Authorization.h"
#include "access/ReaderSession.h"
#include "platform/Encoding.h"

namespace access_core {

namespace {
const char* const Unstorable = "Текст содержит знаки, которые нельзя сохранить в журнале.";
}

TUserCheck CheckUserFields(const TUserFields& f, bool isNew) {
    TUserCheck c;
    c.SurnameRed = TrimText(f.Surname).empty();
    c.NameRed = TrimText(f.Name).empty();
    c.LoginRed = TrimText(f.Login).empty();
    // Passwords are compared only for a new user, and a mismatch is marked only once both are
    // filled in.
    if (isNew) {
        const std::string p1 = TrimText(f.Password);
        const std::string p2 = TrimText(f.Password2);
        c.Filled = !p1.empty() && !p2.empty();
        c.PasswordsRed = c.Filled && p1 != p2;
    }
    for (const std::string* text : {&f.Surname, &f.Name, &f.MiddleName, &f.Login, &f.Key, &f.Password})
        if (!platform::FitsCp1251(*text))
            c.Message = Unstorable;
    return c;
}

// The first failed check decides the hint, so an empty field is reported before a mismatch.
// Accepted is set only when all checks pass.
TPasswordCheck CheckNewPassword(const std::string& password, const std::string& password2) {
    TPasswordCheck c;
    const std::string p1 = TrimText(password);
    const std::string p2 = TrimText(password2);
    if (p1.empty()) {
        c.Mark1 = true;
        c.Hint = "Поле обязательно для заполнения";
        c.Focus = pfFirst;
        return c;
    }
    if (p2.empty()) {
        c.Mark2 = true;
        c.Hint = "Поле обязательно для заполнения";
        c.Focus = pfSecond;
        return c;
    }
    if (p1 != p2) {
        c.Mark1 = c.Mark2 = true;
        c.Hint = "Пароли должны совпадать.";
        return c;
    }
    if (!platform::FitsCp1251(p1)) {
        c.Mark1 = true;
        c.Hint = Unstorable;
        c.Focus = pfFirst;
        return c;
    }
    c.Accepted = p1;
    return c;
}

// Accepts a key with or without its dash and in either letter case. For example,
// "01a2b3c4d5e6f7-0c" has 17 characters; dropping the one at index 14 leaves 16 digits, or eight
// bytes, which KeyText writes back in capitals with the dash.
std::optional<std::string> TypedKey(const std::string& text) {
    std::string digits = TrimText(text);
    if (digits.size() == 17 && digits[14] == '-')
        digits.erase(14, 1);
    if (digits.size() != 16)
        return std::nullopt;
    std::vector<uint8_t> key;
    for (size_t i = 0; i < digits.size(); i += 2) {
        int byte = 0;
        for (size_t j = i; j < i + 2; ++j) {
            const char c = digits[j];
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (v < 0)
                return std::nullopt;
            byte = byte * 16 + v;
        }
        key.push_back(uint8_t(byte));
    }
    // A typing slip is caught here, as the last byte must match the checksum of the other seven.
    if (!KeyCheckOk(key))
        return std::nullopt;
    return KeyText(key);
}

}  // namespace access_core
