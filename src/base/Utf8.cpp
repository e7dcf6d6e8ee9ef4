/*
 * Decoding takes the sequence length from the lead byte, gathers six bits from each following byte
 * and then checks the resulting code; encoding picks the length from the size of the code and does
 * not check that it is a scalar value.
 */
#include "base/Utf8.h"

namespace base {

Utf8Decoded DecodeUtf8At(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    if (at >= text.size()) return {};
    const unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t extra;
    char32_t min, code;
    // Leads C0 and C1 could only start overlong forms, and F5 and above only codes past U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, min = 0x10000, code = lead & 0x07;
    } else {
        return {};
    }
    // at + extra is the index of the last byte needed.
    if (at + extra >= text.size()) return {};
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) return {};
        // For E2 82 AC the code grows from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (byte(at + k) & 0x3F);
    }
    // min is the smallest code that needs this length, so E0 80 80, which yields 0, is refused as
    // overlong.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
    return {code, extra + 1};
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace base
