// Reading UTF-8 one code point at a time, and which code points a player's text must not
// carry: controls (C0, DEL, C1) and the marks that reorder the text around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tangle::server::utf8 {

// The code point at `at` and its length in bytes; length 0 for a byte that starts no valid
// sequence (overlong forms, surrogates and values above U+10FFFF are not valid).
struct Decoded {
    char32_t codePoint = 0;
    size_t length = 0;
};
Decoded DecodeAt(std::string_view text, size_t at);

bool IsControl(char32_t c);
// Bidirectional overrides, embeddings, isolates and the direction marks.
bool IsBidiControl(char32_t c);

} // namespace tangle::server::utf8
