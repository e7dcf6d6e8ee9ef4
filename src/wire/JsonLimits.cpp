#include "JsonLimits.h"

namespace Bus {

bool NestsWithin(std::string_view text, int limit, size_t* at) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                ++i; // the escaped character, which may be a quote
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            if (++depth > limit) {
                if (at) *at = i;
                return false;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

namespace {

using Json = nlohmann::ordered_json;

std::string Compact(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Appends the value's text until `out` holds more than `budget` characters. Each level adds at
// least one character, so the recursion ends within `budget` levels.
void Append(const Json& value, std::string& out, size_t budget) {
    if (out.size() > budget) return;
    size_t room = budget + 1 - out.size();
    if (value.is_string()) {
        // Only the start of a long string: the escapes can only make it longer.
        out += Compact(Json(value.get_ref<const std::string&>().substr(0, room)));
    } else if (value.is_object()) {
        out += '{';
        for (auto it = value.begin(); it != value.end() && out.size() <= budget; ++it) {
            if (it != value.begin()) out += ',';
            out += Compact(Json(it.key().substr(0, room)));
            out += ':';
            Append(it.value(), out, budget);
        }
        out += '}';
    } else if (value.is_array()) {
        out += '[';
        for (auto it = value.begin(); it != value.end() && out.size() <= budget; ++it) {
            if (it != value.begin()) out += ',';
            Append(*it, out, budget);
        }
        out += ']';
    } else {
        out += Compact(value);
    }
}

} // namespace

std::string JsonPreview(const Json& value, size_t maxChars) {
    std::string out;
    Append(value, out, maxChars);
    if (out.size() > maxChars) out = out.substr(0, maxChars) + "...";
    return out;
}

} // namespace Bus
