// JsonScanner: a strict JSON reader that reports what it reads to a SAX handler, several times
// faster than the JSON library's own reader (level texts are large and read at every level
// start). It accepts exactly the texts the library accepts — one value, optionally after a
// byte-order mark, with only whitespace around it; well-formed UTF-8; escapes and surrogate
// pairs checked — except that nesting deeper than a depth limit (MaxDepth by default) is refused.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace base::json {

class JsonScanner {
  public:
    using Handler = nlohmann::json_sax<nlohmann::json>;
    static constexpr int MaxDepth = 256;

    // Where and why a scan stopped.
    struct Failure {
        std::size_t offset = 0; // bytes read before the fault
        bool tooDeep = false;   // nested deeper than the limit (else malformed, or the handler)
    };

    // False when the text is no JSON, nests deeper than maxDepth, or the handler stopped the
    // read; `failure`, when given, says where.
    static bool Scan(std::string_view text, Handler& handler, Failure* failure = nullptr,
                     int maxDepth = MaxDepth);
};

} // namespace base::json
