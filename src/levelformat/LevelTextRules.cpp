/*
 * Words the refusals for level texts. Mismatch and OutOfRange turn what was expected and what was
 * found into short phrases through the Describe overloads, and Said puts the path in front. The
 * reader supplies the path and the found value; ReadLevelText passes the finished sentence on to
 * its caller.
 */
#include "levelformat/LevelTextRules.h"

#include <cstdint>
#include <limits>

namespace tangle {

namespace {

using base::json::Expected;
using base::json::Got;
using base::json::Refusal;

// Keeps a long value from flooding the message: 41 bytes show as the first 40 and "...", while
// exactly 40 show in full. The dots go inside the quotes.
std::string Quote(std::string_view text, bool quoted) {
    constexpr std::size_t Shown = 40;
    std::string shown(text.substr(0, Shown));
    if (text.size() > Shown) shown += "...";
    return quoted ? "\"" + shown + "\"" : shown;
}

std::string Describe(const Got& got) {
    switch (got.kind) {
    case Got::Null:
        return "null";
    case Got::Boolean:
        return got.boolean ? "true" : "false";
    case Got::Integer:
        return std::to_string(got.integer);
    case Got::Unsigned: {
        // Beyond the 64-bit signed range it is said as the largest value of that range.
        constexpr auto largest = std::uint64_t(std::numeric_limits<std::int64_t>::max());
        return std::to_string(got.unsignedInteger > largest ? largest : got.unsignedInteger);
    }
    case Got::Float:
        // Left unquoted so that a number such as 1.5 can be told from the string "1.5".
        return Quote(got.text, false);
    case Got::String:
        return Quote(got.text, true);
    case Got::Object:
        return "an object";
    case Got::List:
        return "a list";
    }
    return "a value";
}

const char* Describe(const Expected& expected) {
    switch (expected.kind) {
    case Expected::Boolean:
        return "true or false";
    case Expected::Integer:
        return "an integer";
    case Expected::Number:
        return "a number";
    case Expected::String:
        return "a text";
    case Expected::List:
        return "a list";
    case Expected::Object:
        return "an object";
    }
    return "a value";
}

// An empty path means the top of the text, so the message then stands without a "path: " prefix.
Refusal Said(const std::string& path, const std::string& message) {
    std::string error = (path.empty() ? std::string() : path + ": ") + message;
    return {error, error};
}

} // namespace

Refusal LevelTextRules::Mismatch(const std::string& path, const Expected& expected,
                                 const Got& got) {
    // The top of a level text is a record, so the message asks for an object without consulting
    // `expected`.
    if (path.empty()) return Said(path, "expected an object at the top, got " + Describe(got));
    return Said(path, std::string("expected ") + Describe(expected) + ", got " + Describe(got));
}

// For example, 4294967296 as the type of the fourth block gives "blocks[3].type: 4294967296 is
// outside the 32-bit range".
Refusal LevelTextRules::OutOfRange(const std::string& path, const Expected&, const Got& got) {
    return Said(path, Describe(got) + " is outside the 32-bit range");
}

} // namespace tangle
