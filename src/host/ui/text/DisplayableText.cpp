#include "host/ui/text/DisplayableText.h"

namespace host::ui {

namespace {

constexpr char32_t Replacement = 0xFFFD;

struct Decoded {
    char32_t codePoint;
    size_t length; // 1 for a byte that starts no valid sequence
    bool valid;
};

Decoded DecodeAt(std::string_view s, size_t i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(s[at]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {lead, 1, true};
    size_t extra;
    char32_t min, code;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, min = 0x10000, code = lead & 0x07;
    } else {
        return {Replacement, 1, false};
    }
    if (i + extra >= s.size()) return {Replacement, 1, false};
    for (size_t k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return {Replacement, 1, false};
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {Replacement, 1, false};
    return {code, extra + 1, true};
}

void Append(std::string& out, char32_t c) {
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

bool IsInvisibleFormat(char32_t c) {
    return c == 0xAD || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x2069) || c == 0xFEFF;
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

} // namespace

std::string DisplayableText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool replaced = false; // a run of bad bytes shows one replacement character
    for (size_t i = 0; i < s.size();) {
        const Decoded d = DecodeAt(s, i);
        i += d.length;
        if (!d.valid) {
            if (!replaced) Append(out, Replacement);
            replaced = true;
            continue;
        }
        replaced = false;
        const char32_t c = d.codePoint;
        if (c == '\r') {
            if (i < s.size() && s[i] == '\n') ++i;
            out += '\n';
        } else if (c == '\n' || c == 0x2028 || c == 0x2029) {
            out += '\n';
        } else if (c == '\t') {
            out += ' ';
        } else if (!IsControl(c) && !IsInvisibleFormat(c)) {
            Append(out, c);
        }
    }
    return out;
}

std::u32string CodePoints(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const Decoded d = DecodeAt(s, i);
        out += d.codePoint;
        i += d.length;
    }
    return out;
}

} // namespace host::ui
