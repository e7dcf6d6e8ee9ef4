#include "server/domain/DisplayName.h"

#include "server/domain/Utf8.h"

namespace tangle::server {

// Walks the name one code point at a time and returns the first problem found. The limit counts
// code points rather than bytes, so 64 two-byte letters still fit.
std::optional<std::string> DisplayNameProblem(const std::string& name) {
    size_t characters = 0;
    for (size_t at = 0; at < name.size();) {
        utf8::Decoded d = utf8::DecodeAt(name, at);
        // This must come before the step at the end of the loop: a length of 0 would never move
        // `at` forward.
        if (d.length == 0) return "display_name is not valid UTF-8";
        if (utf8::IsControl(d.codePoint)) return "display_name holds a control character";
        if (utf8::IsBidiControl(d.codePoint)) return "display_name holds a text direction control";
        if (++characters > MaxDisplayNameCharacters)
            return "display_name is longer than " + std::to_string(MaxDisplayNameCharacters) +
                   " characters";
        at += d.length;
    }
    return std::nullopt;
}

} // namespace tangle::server
