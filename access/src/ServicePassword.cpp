/*
 * Keeps the service password in the ini file and checks entries against it. The file is opened
 * again for each check, so no copy of the password is held between calls. Set and Check trim the
 * text alike, so blanks around it never matter.
 */
#include "access/ServicePassword.h"

#include "access/Authorization.h"
#include "platform/Ini.h"

#include <exception>

namespace access_core {

namespace {
constexpr const char* Section = "VOKT";
constexpr const char* Key = "ServicePassword";
}  // namespace

TServicePassword::TServicePassword(std::string configPath, journal::TPasswordCost cost)
    : path_(std::move(configPath)), cost_(cost) {}

std::string TServicePassword::Stored() const {
    platform::TIniFile ini(path_);
    return ini.ReadString(Section, Key, "");
}

bool TServicePassword::IsSet() const {
    return !Stored().empty();
}

TServiceCheck TServicePassword::Check(const std::string& entered) {
    const std::string stored = Stored();
    if (stored.empty())
        return scNotSet;
    const std::string text = TrimText(entered);
    if (!journal::PasswordMatches(stored, text))
        return scWrong;
    // The rewrite happens only after a match, when the entered text is known to be right. Its
    // outcome does not change the answer.
    if (!journal::IsPasswordHash(stored))
        Set(text);  // a plain value from an old config.ini: keep only its hash from now on
    return scOk;
}

bool TServicePassword::Set(const std::string& password) {
    const std::string text = TrimText(password);
    // Blank text is refused, because an empty stored value means that no password is set.
    if (text.empty())
        return false;
    try {
        platform::TIniFile ini(path_);
        ini.WriteString(Section, Key, journal::HashPassword(text, cost_));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace access_core
