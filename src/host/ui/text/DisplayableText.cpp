/*
 * Decodes UTF-8 one sequence at a time, either rewriting it for display or listing its code
 * points. Both functions must move forward even where decoding fails, which the decoder reports as
 * length 0.
 */
#include "host/ui/text/DisplayableText.h"

#include "base/Utf8.h"

namespace host::ui {

namespace {

constexpr char32_t Replacement = 0xFFFD;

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
        const base::Utf8Decoded d = base::DecodeUtf8At(s, i);
        // Only the single byte is skipped, so a valid sequence right after it is still found. Two
        // bad bytes in a row give one U+FFFD.
        if (d.length == 0) {
            ++i;
            if (!replaced) base::AppendUtf8(out, Replacement);
            replaced = true;
            continue;
        }
        i += d.length;
        replaced = false;
        const char32_t c = d.codePoint;
        if (c == '\r') {
            // CR LF is consumed as a pair, otherwise it would show as two line breaks.
            if (i < s.size() && s[i] == '\n') ++i;
            out += '\n';
        } else if (c == '\n' || c == 0x2028 || c == 0x2029) {
            out += '\n';
        } else if (c == '\t') {
            out += ' ';
        } else if (!IsControl(c) && !IsInvisibleFormat(c)) {
            base::AppendUtf8(out, c);
        }
    }
    return out;
}

std::u32string CodePoints(std::string_view s) {
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        const base::Utf8Decoded d = base::DecodeUtf8At(s, i);
        // Unlike DisplayableText, this gives one replacement per bad byte, without merging runs.
        out += d.length ? d.codePoint : Replacement;
        i += d.length ? d.length : 1;
    }
    return out;
}

} // namespace host::ui
