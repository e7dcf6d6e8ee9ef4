// JsonScanner: a strict JSON reader that reports what it reads to a SAX handler, several times
// faster than the JSON library's own reader (level texts are large and read at every level
// start). It accepts exactly the texts the library accepts — one value, optionally after a
// byte-order mark, with only whitespace around it; well-formed UTF-8; escapes and surrogate
// pairs checked — except that nesting deeper than MaxDepth is refused.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace tangle {

class JsonScanner {
  public:
    using Handler = nlohmann::json_sax<nlohmann::json>;
    static constexpr int MaxDepth = 256;

    // False when the text is no JSON or the handler stopped the read.
    static bool Scan(std::string_view text, Handler& handler);
};

} // namespace tangle
