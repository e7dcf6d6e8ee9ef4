/*
 * Cuts what a browser sends into names and values. Form bodies are split at '&' and
 * percent-decoded into a map, while a cookie header is searched at ';' for one name and its value
 * is returned undecoded.
 */
#include "server/console/ConsoleForms.h"

#include "server/http/HttpMessage.h"

namespace tangle::server {

std::map<std::string, std::string> ParseForm(std::string_view body) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at <= body.size()) {
        size_t end = body.find('&', at);
        if (end == std::string_view::npos) end = body.size();
        std::string_view pair = body.substr(at, end - at);
        size_t equals = pair.find('=');
        std::string name, value;
        // A pair without '=' is a name with an empty value; the empty pair in "a=1&&b=2" is
        // dropped.
        if (!pair.empty() && PercentDecode(pair.substr(0, equals), name) &&
            (equals == std::string_view::npos || PercentDecode(pair.substr(equals + 1), value))) {
            fields.emplace(name, value);
        }
        at = end + 1;
    }
    return fields;
}

std::string CookieValue(std::string_view header, std::string_view name) {
    size_t at = 0;
    while (at < header.size()) {
        size_t end = header.find(';', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view pair = header.substr(at, end - at);
        // Browsers part cookies with "; ", so the space must go before the names are compared.
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
            return std::string(pair.substr(equals + 1));
        }
        at = end + 1;
    }
    return "";
}

} // namespace tangle::server
