// Operator passwords as the console stores them: scrypt (memory-hard: 32 MiB and a few tens of
// milliseconds per check) with a random salt of its own, in one text that names its cost, so
// that a later cost can be read beside older hashes:
// "scrypt$N$r$p$SALT_HEX$HASH_HEX".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tangle::server {

struct ScryptCost {
    uint64_t n = 1 << 15;
    uint64_t r = 8;
    uint64_t p = 1;
};

std::string HashPassword(std::string_view password, const ScryptCost& cost = {});
// Whether the password gives the stored hash; false for a hash this code cannot read.
bool PasswordMatches(std::string_view password, const std::string& stored);

// A password an operator account may have: 12 to 1024 bytes. "" when fine, else why not.
std::string PasswordProblem(std::string_view password);

} // namespace tangle::server
