/*
 * Converts bytes to Base64 text and back with one encoder and one decoder, both driven by an
 * alphabet record that holds the digits, the reverse table and the padding rule. The two records
 * are built at compile time, and the public functions just pick one. Decoding is strict, so a byte
 * string has exactly one accepted text per alphabet.
 */
#include "base/Base64.h"

#include <array>
#include <cstdint>

namespace base {

namespace {

struct Alphabet {
    const char* digits;
    std::array<int8_t, 256> values;
    bool padded;
};

constexpr Alphabet MakeAlphabet(const char* digits, bool padded) {
    Alphabet a{digits, {}, padded};
    // Characters outside the alphabet keep -1, which is how Decode spots them. '=' is one of them,
    // so padding in the middle of a text is refused.
    for (auto& v : a.values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        a.values[uint8_t(digits[i])] = int8_t(i);
    return a;
}

constexpr Alphabet Standard =
    MakeAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/", true);
constexpr Alphabet UrlSafe =
    MakeAlphabet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_", false);

std::string Encode(std::string_view bytes, const Alphabet& a) {
    std::string out;
    // Four digits for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8. This is
    // exact with padding and an upper bound without.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        // The uint8_t casts keep bytes from 0x80 up from sign-extending over their neighbours.
        // "Man" packs to 0x4D616E, which splits into 19, 22, 5 and 46, the digits "TWFu".
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                     uint8_t(bytes[i + 2]);
        out += a.digits[n >> 18 & 63];
        out += a.digits[n >> 12 & 63];
        out += a.digits[n >> 6 & 63];
        out += a.digits[n & 63];
    }
    // One leftover byte needs two digits and two need three: "M" becomes "TQ" and "Ma" becomes
    // "TWE", before padding.
    if (size_t rest = bytes.size() - i) {
        uint32_t n = uint32_t(uint8_t(bytes[i])) << 16;
        if (rest == 2) n |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        out += a.digits[n >> 18 & 63];
        out += a.digits[n >> 12 & 63];
        if (rest == 2) out += a.digits[n >> 6 & 63];
        if (a.padded) out.append(rest == 1 ? "==" : "=");
    }
    return out;
}

std::optional<std::string> Decode(std::string_view text, const Alphabet& a) {
    if (a.padded) {
        if (text.size() % 4 != 0) return std::nullopt;
        // At most two '=' come off; a third stays and fails the table lookup.
        for (int i = 0; i < 2 && !text.empty() && text.back() == '='; ++i)
            text.remove_suffix(1);
    }
    // One leftover digit cannot hold a byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    uint32_t buffer = 0;
    int bits = 0;
    for (char c : text) {
        int v = a.values[uint8_t(c)];
        if (v < 0) return std::nullopt;
        // The buffer is not cleared between bytes: old bits shift out at the top and the mask
        // below picks the newest whole byte. For "TQ", 19 and 16 make 0x4D0 with 12 bits, and
        // shifting right by 4 gives 0x4D, "M".
        buffer = buffer << 6 | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(buffer >> bits & 255);
        }
    }
    // Canonical form only: the bits left under the last digit must be zero.
    if (bits > 0 && (buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

} // namespace

std::string Base64Encode(std::string_view bytes) {
    return Encode(bytes, Standard);
}

std::optional<std::string> Base64Decode(std::string_view text) {
    return Decode(text, Standard);
}

std::string Base64UrlEncode(std::string_view bytes) {
    return Encode(bytes, UrlSafe);
}

std::optional<std::string> Base64UrlDecode(std::string_view text) {
    return Decode(text, UrlSafe);
}

} // namespace base
