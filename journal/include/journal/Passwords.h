#pragma once
// Stored passwords: an Argon2id hash string. A stored value that is not a
// hash was written as plain text by an older program and is compared as text.
#include <cstddef>
#include <cstdint>
#include <string>

namespace journal {

struct TPasswordCost {
    uint64_t Ops;
    size_t Memory;
};
TPasswordCost InteractiveCost();  // the normal cost of a login (~0.1 s)
TPasswordCost MinimumCost();      // the cheapest the scheme allows (tests)

// The stored form of a password (its bytes as given). Throws on failure.
std::string HashPassword(const std::string& password, const TPasswordCost& cost);
bool IsPasswordHash(const std::string& stored);
bool PasswordMatches(const std::string& stored, const std::string& password);

}  // namespace journal
