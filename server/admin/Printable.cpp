/*
 * Decodes the text one UTF-8 character at a time and appends to the result either the character or
 * a visible escape.
 */
#include "server/admin/Printable.h"

#include <cstdio>

#include "server/domain/Utf8.h"

namespace tangle::server {

std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    char escape[16];
    for (size_t at = 0; at < text.size();) {
        utf8::Decoded d = utf8::DecodeAt(text, at);
        if (d.length == 0 || d.codePoint < 0x20 || d.codePoint == 0x7f) {
            unsigned char byte = static_cast<unsigned char>(text[at]);
            if (byte == '\t') {
                out += "\\t";
            } else {
                std::snprintf(escape, sizeof escape, "\\x%02x", byte);
                out += escape;
            }
            // Steps by one byte, since adding a d.length of 0 would loop forever.
            ++at;
            continue;
        }
        if (utf8::IsControl(d.codePoint) || utf8::IsBidiControl(d.codePoint)) {
            std::snprintf(escape, sizeof escape, "\\u{%04x}", static_cast<unsigned>(d.codePoint));
            out += escape;
        } else if (d.codePoint == '\\') {
            // Doubled so that a typed backslash and t print as \\t, unlike the \t of a real tab.
            out += "\\\\";
        } else {
            out.append(text, at, d.length);
        }
        at += d.length;
    }
    return out;
}

} // namespace tangle::server
