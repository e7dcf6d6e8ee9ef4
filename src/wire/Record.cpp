/*
 * Words type refusals and turns JSON text into parsed values and back. Text passes a blank check,
 * then a depth check, then the parser, so nothing is built from text that nests too deeply. A
 * refused value yields two texts, one quoting its start and one without any of it, and both the
 * returned and the thrown refusals take them from the same place.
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
    default:
        return "integer";
    }
}

} // namespace

namespace detail {

// A string "abc" at path level gives the reason 'level': expected a 32-bit integer, found string.
// The error says the same but also quotes "abc", so only the reason suits an answer to the sender.
base::json::Refusal Refused(const std::string& path, std::string_view expected, const Json& got) {
    std::string where = path.empty() ? "the root" : "'" + path + "'";
    std::string what = "expected " + std::string(expected) + ", found " + TypeName(got);
    return {"Error converting value " + JsonPreview(got) + " at " + where + ": " + what + ".",
            where + ": " + what};
}

void FailType(const std::string& path, const char* expected, const Json& got) {
    base::json::Refusal refusal = Refused(path, expected, got);
    throw RecordReadError(refusal.error, refusal.reason);
}

// OutOfRange lands here too, so an integer too big for its field reads as expected a 32-bit
// integer, found integer.
base::json::Refusal WireRules::Mismatch(const std::string& path,
                                        const base::json::Expected& expected,
                                        const base::json::Got& got) {
    using base::json::Expected;
    const char* wanted = "an object";
    switch (expected.kind) {
    case Expected::Boolean:
        wanted = "a boolean";
        break;
    case Expected::Integer:
        wanted = expected.bits == 64 ? "a 64-bit integer" : "a 32-bit integer";
        break;
    case Expected::Number:
        wanted = "a number";
        break;
    case Expected::String:
        wanted = "a string";
        break;
    case Expected::List:
        wanted = "an array";
        break;
    case Expected::Object:
        break;
    }
    return Refused(path, wanted, got.AsJson());
}

// Indent -1 keeps the text on one line, and the false leaves non-ASCII characters unescaped;
// checksums depend on both.
std::string Dump(const Json& value) {
    // Invalid UTF-8 in a string is replaced rather than thrown: writing never fails.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace detail

std::optional<Json> ParseJson(std::string_view text, ParseFailure* failure) {
    // Blank text succeeds with a null value, so callers must tell it apart from nullopt, which
    // means failure.
    if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return Json();
    size_t at = 0;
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
        // Reached by errors other than syntax, such as a number too large for a double; byte then
        // keeps the value it had.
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
