/*
 * Holds the parts of record reading and writing that need no template: error texts, field paths,
 * dumping and guarded parsing. Codecs lengthen the path as they descend, and FailType puts it into
 * the exception that ends the read.
 */
#include "Record.h"

#include "JsonLimits.h"

namespace Bus {

namespace {

const char* TypeName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "boolean";
    case Json::value_t::string:
        return "string";
    case Json::value_t::array:
        return "array";
    case Json::value_t::object:
        return "object";
    case Json::value_t::number_float:
        return "number";
    // Signed and unsigned integers both land here, so 3000000000 in an int32_t field reports
    // "expected a 32-bit integer, found integer".
    default:
        return "integer";
    }
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

namespace detail {

void FailType(const std::string& path, const char* expected, const Json& got) {
    std::string where = path.empty() ? "the root" : "'" + path + "'";
    std::string what = std::string("expected ") + expected + ", found " + TypeName(got);
    throw RecordReadError("Error converting value " + JsonPreview(got) + " at " + where + ": " +
                              what + ".",
                          where + ": " + what);
}

std::string Dump(const Json& value) {
    // Invalid UTF-8 in a string is replaced rather than thrown: writing never fails.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string JoinPath(const std::string& path, std::string_view key) {
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

// Together with JoinPath this builds names such as "blocks[2].text": "blocks", then "blocks[2]",
// then the key after a dot.
std::string IndexPath(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

} // namespace detail

std::optional<Json> ParseJson(std::string_view text, ParseFailure* failure) {
    // The parser would reject blank text as an error; returning null instead lets ReadJson report
    // "nothing sent".
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json();
    size_t at = 0;
    // Depth is measured on the raw text before parsing, so no value nested deeper than the limit
    // is ever built and the recursive codecs and Dump stay bounded.
    if (!NestsWithin(text, MaxJsonDepth, &at)) {
        if (failure) {
            failure->tooDeep = true;
            failure->byte = at;
            failure->message = "JSON nests deeper than " + std::to_string(MaxJsonDepth) +
                               " levels (at byte " + std::to_string(at) + ")";
        }
        return std::nullopt;
    }
    try {
        return Json::parse(text);
    } catch (const Json::parse_error& e) {
        if (failure) {
            failure->byte = e.byte;
            failure->message = e.what();
        }
    } catch (const Json::exception& e) {
        // Only parse_error carries a byte position; for other library exceptions the byte field
        // keeps its earlier value.
        if (failure) failure->message = e.what();
    }
    return std::nullopt;
}

std::optional<Json> ParseJson(std::string_view text, std::string* error) {
    ParseFailure failure;
    auto json = ParseJson(text, &failure);
    if (!json && error) *error = failure.message;
    return json;
}

} // namespace Bus
