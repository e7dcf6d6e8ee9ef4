/*
 * Derives a salted scrypt hash from a password and later checks a password against the stored
 * text. HashPassword writes the cost and salt beside the hash; PasswordMatches splits that text,
 * checks each part and runs Scrypt again with the same values. Changing the default cost therefore
 * leaves older hashes readable.
 */
#include "server/console/PasswordHash.h"

#include <charconv>
#include <cstdint>
#include <openssl/evp.h>
#include <stdexcept>
#include <vector>
#include <wire/Crypto.h>

namespace tangle::server {

namespace {

constexpr size_t kHashBytes = 32;
// Above the default cost, the most a stored hash may ask for: a tampered row must not make
// a sign-in take gigabytes.
constexpr uint64_t kMostN = 1 << 20;
constexpr uint64_t kMostR = 32;
constexpr uint64_t kMostP = 16;

std::string Scrypt(std::string_view password, const std::string& salt, const ScryptCost& cost) {
    std::string out(kHashBytes, '\0');
    // The memory scrypt needs is 128·N·r bytes; the bound is set a little above it.
    uint64_t memory = 128 * cost.n * cost.r + 1024 * 1024;
    // OpenSSL refuses to run when the cost needs more than `memory`. The default cost needs 128 ·
    // 32768 · 8 bytes, which is 32 MiB, and the bound adds 1 MiB.
    if (EVP_PBE_scrypt(password.data(), password.size(),
                       reinterpret_cast<const unsigned char*>(salt.data()), salt.size(), cost.n,
                       cost.r, cost.p, memory, reinterpret_cast<unsigned char*>(out.data()),
                       out.size()) != 1) {
        throw std::runtime_error("scrypt failed");
    }
    return out;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t at = 0;
    while (true) {
        size_t next = text.find(separator, at);
        // For the last part `next` is npos, and substr cuts the oversized count at the end of the
        // text. Neighbouring separators give an empty part, so the number of parts is the
        // separators plus one.
        parts.push_back(text.substr(at, next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

bool ReadNumber(std::string_view text, uint64_t most, uint64_t& value) {
    // from_chars takes no blanks or sign for an unsigned value, and the end check refuses trailing
    // text such as "8x".
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 1 && value <= most;
}

bool FromHex(std::string_view hex, std::string& out) {
    if (hex.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < hex.size(); i += 2) {
        unsigned byte = 0;
        auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, byte, 16);
        // Both digits must be consumed: "4g" parses as 4 but stops one character early.
        if (ec != std::errc() || end != hex.data() + i + 2) return false;
        out += char(byte);
    }
    return true;
}

} // namespace

std::string HashPassword(std::string_view password, const ScryptCost& cost) {
    std::string salt = Bus::Crypto::RandomBytes(16);
    return "scrypt$" + std::to_string(cost.n) + "$" + std::to_string(cost.r) + "$" +
           std::to_string(cost.p) + "$" + Bus::Crypto::ToHex(salt) + "$" +
           Bus::Crypto::ToHex(Scrypt(password, salt, cost));
}

bool PasswordMatches(std::string_view password, const std::string& stored) {
    auto parts = Split(stored, '$');
    ScryptCost cost;
    std::string salt, hash;
    // The number of parts comes first because the later tests index them. A power of two shares no
    // bit with the number below it: 32768 & 32767 is 0, while 32769 & 32768 is not.
    if (parts.size() != 6 || parts[0] != "scrypt" || !ReadNumber(parts[1], kMostN, cost.n) ||
        (cost.n & (cost.n - 1)) != 0 || !ReadNumber(parts[2], kMostR, cost.r) ||
        !ReadNumber(parts[3], kMostP, cost.p) || !FromHex(parts[4], salt) ||
        !FromHex(parts[5], hash) || hash.size() != kHashBytes) {
        return false;
    }
    // The comparison takes the same time wherever the bytes differ, so timing does not tell how
    // much of a hash was right.
    return Bus::Crypto::ConstantTimeEquals(Scrypt(password, salt, cost), hash);
}

std::string PasswordProblem(std::string_view password) {
    if (password.size() < 12) return "a password needs at least 12 characters";
    if (password.size() > 1024) return "a password may have at most 1024 characters";
    return "";
}

} // namespace tangle::server
