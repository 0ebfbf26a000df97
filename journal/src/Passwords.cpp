/*
 * Hashes passwords with libsodium's Argon2id and checks them against stored values, which may be
 * hashes or plain text, told apart by prefix. The hash carries its own salt and cost, so checking
 * takes no cost.
 */
#include "journal/Passwords.h"

#include "journal/Exceptions.h"

#include <sodium.h>

#include <cstring>

namespace journal {

namespace {

void InitSodium() {
    // Runs once, even when threads race here; sodium_init returns 1 if already initialised, so
    // only negatives fail.
    static const int ready = sodium_init();
    if (ready < 0)
        throw EVoktDataBaseException("libsodium could not be initialised");
}

}  // namespace

TPasswordCost InteractiveCost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

TPasswordCost MinimumCost() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

std::string HashPassword(const std::string& password, const TPasswordCost& cost) {
    InitSodium();
    char out[crypto_pwhash_STRBYTES];
    // Fails mostly when cost.Memory bytes cannot be allocated.
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.Ops, cost.Memory,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw EVoktDataBaseException("Не удалось вычислить хеш пароля.");
    return out;
}

bool IsPasswordHash(const std::string& stored) {
    // Searching back from position 0 tests only the start of the text.
    return stored.rfind(crypto_pwhash_argon2id_STRPREFIX, 0) == 0;
}

bool PasswordMatches(const std::string& stored, const std::string& password) {
    if (!IsPasswordHash(stored))
        return stored == password;
    InitSodium();
    return crypto_pwhash_str_verify(stored.c_str(), password.data(), password.size()) == 0;
}

}  // namespace journal
