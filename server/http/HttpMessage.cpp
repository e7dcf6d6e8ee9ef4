/*
 * Decodes request targets and looks up headers and query parameters for the endpoint code.
 * ParseTarget splits the raw target first and passes the pieces to PercentDecode, so an escaped
 * separator stays part of its value. A malformed escape anywhere fails the whole target, and the
 * outputs may then be partly filled.
 */
#include "server/http/HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace tangle::server {

static bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// An absent header and one with an empty value look the same to the caller.
std::string_view HeaderFields::Find(std::string_view name) const {
    for (const HeaderField& field : fields_) {
        if (SameIgnoringCase(field.name, name)) return field.value;
    }
    return {};
}

std::string HttpRequest::Query(const std::string& name) const {
    auto it = query.find(name);
    return it == query.end() ? std::string() : it->second;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool PercentDecode(std::string_view text, std::string& out) {
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%') {
            // Both digits must lie within the text: "%4" has size 2, so at i = 0 the test 2 >= 2
            // rejects it.
            if (i + 2 >= text.size()) return false;
            int hi = HexValue(text[i + 1]);
            int lo = HexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            // For "%2F", hi is 2 and lo is 15, giving 47, the slash.
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return true;
}

bool ParseTarget(std::string_view target, std::string& path,
                 std::map<std::string, std::string>& query) {
    query.clear();
    size_t mark = target.find('?');
    if (!PercentDecode(target.substr(0, mark), path)) return false;
    if (mark == std::string_view::npos) return true;
    std::string_view rest = target.substr(mark + 1);
    size_t start = 0;
    // The last pair sets end to the size, so start becomes size + 1 and the loop stops; an empty
    // query takes one harmless turn.
    while (start <= rest.size()) {
        size_t end = rest.find('&', start);
        if (end == std::string_view::npos) end = rest.size();
        std::string_view pair = rest.substr(start, end - start);
        if (!pair.empty()) {
            // Only the first equals sign splits: "a=b=c" gives a the value "b=c", and a bare "a"
            // gets an empty value.
            size_t eq = pair.find('=');
            std::string name, value;
            if (!PercentDecode(pair.substr(0, eq), name)) return false;
            if (eq != std::string_view::npos && !PercentDecode(pair.substr(eq + 1), value))
                return false;
            query.emplace(name, value); // the first occurrence of a name wins
        }
        start = end + 1;
    }
    return true;
}

} // namespace tangle::server
