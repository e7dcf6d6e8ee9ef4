/*
 * Decodes strictly, one code point per call, and sorts code points by fixed ranges; a failed
 * decode has length 0, so a loop cannot advance by it.
 */
#include "server/domain/Utf8.h"

namespace tangle::server::utf8 {

// `at` must be below text.size(), since the first byte is read unchecked.
Decoded DecodeAt(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char first = byte(at);
    if (first < 0x80) return {first, 1};
    size_t length = first >= 0xf0 ? 4 : first >= 0xe0 ? 3 : first >= 0xc0 ? 2 : 0;
    if (length == 0 || first > 0xf4 || at + length > text.size()) return {};
    // E2 82 AC: mask 0x0f leaves 2, and the next bytes make it 0x20ac.
    char32_t c = first & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        unsigned char next = byte(at + i);
        if ((next & 0xc0) != 0x80) return {};
        c = (c << 6) | (next & 0x3f);
    }
    // Indexed by length: C0 80 gives 0, below 0x80, so it is refused.
    static constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < smallest[length] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return {};
    return {c, length};
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}

bool IsBidiControl(char32_t c) {
    return c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace tangle::server::utf8
