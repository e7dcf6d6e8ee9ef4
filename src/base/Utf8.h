// UTF-8 one code point at a time: reading a sequence (only well-formed ones count: no overlong
// forms, no surrogates, nothing above U+10FFFF) and writing one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace base {

// The code point starting at text[at] and its length in bytes; length 0 when no well-formed
// sequence starts there (a stray byte, or one cut short).
struct Utf8Decoded {
    char32_t codePoint = 0;
    std::size_t length = 0;
};
Utf8Decoded DecodeUtf8At(std::string_view text, std::size_t at);

// Appends a code point (a Unicode scalar value) as UTF-8.
void AppendUtf8(std::string& out, char32_t c);

} // namespace base
