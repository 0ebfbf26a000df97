#pragma once
// The service password that guards the service settings window. It lives in
// config.ini ("VOKT", "ServicePassword") as an Argon2id hash. A plain value
// written by an older program still compares, and is replaced by its hash
// at the first successful use. There is no built-in password: a station
// without one is asked to set it.
#include "journal/Passwords.h"

#include <string>

namespace access_core {

enum TServiceCheck {
    scOk,
    scWrong,   // "Не верный пароль"
    scNotSet,  // the station has none yet: ask for a new one
};

class TServicePassword {
public:
    explicit TServicePassword(std::string configPath, journal::TPasswordCost cost = journal::InteractiveCost());

    bool IsSet() const;
    // Compares the trimmed text with the stored password, case-sensitive,
    // whole text.
    TServiceCheck Check(const std::string& entered);
    // Stores the hash of the trimmed text; false (and nothing stored) for an
    // empty text or a file that cannot be written.
    bool Set(const std::string& password);

private:
    std::string Stored() const;

    std::string path_;
    journal::TPasswordCost cost_;
};

}  // namespace access_core
