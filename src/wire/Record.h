// The wire's JSON records, on the one record mechanism (base/json). A record declares its fields
// once, inside the struct:
//
//     struct RedeemRequest {
//         NullableString code;
//         TANGLE_RECORD(RedeemRequest, code)
//     };
//
// and gets both directions from that list:
// - WriteJson: compact text, every field present in declaration order, absent strings and
//   absent records as null, booleans as true/false, non-ASCII characters as they are. The
//   output is stable byte for byte (checksums are taken over it).
// - ReadJson: keys matched without regard to letter case, unknown keys ignored, missing keys
//   leave the field's default; a value of the wrong type fails the whole read with a message
//   naming the field. Fields of type AnyJson keep whatever value was sent.
//
// Field types: bool, 32/64-bit integers, double, std::string (null reads as ""),
// NullableString, AnyJson, nested records, std::vector<…> and std::optional<…> of these; any
// other type with a Codec of its own (detail::Codec<T>, reading from and writing to a value).
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "base/json/RecordFields.h"
#include "base/json/RecordReader.h"
#include "base/json/RecordWriter.h"

namespace Bus {

// Ordered: objects keep the order in which their keys were written or sent.
using Json = nlohmann::ordered_json;

// A string that may be absent; written as null when it is.
using NullableString = std::optional<std::string>;

// The value of a NullableString, "" when absent.
inline const std::string& StrOrEmpty(const NullableString& s) {
    static const std::string empty;
    return s ? *s : empty;
}
inline bool IsNullOrEmpty(const NullableString& s) {
    return !s || s->empty();
}

// A field that holds any JSON value exactly as it was sent (null by default).
struct AnyJson {
    Json value;
    bool IsNull() const { return value.is_null(); }
    bool operator==(const AnyJson&) const = default;
};

template <class T, class M> using Field = base::json::Field<T, M>;
using base::json::Record;

// Thrown inside a read only; ReadJson turns it into its error message. what() quotes the start
// of the refused value; reason() says the same without any of it, for answers to the sender.
class RecordReadError : public std::runtime_error {
  public:
    RecordReadError(const std::string& message, std::string reason)
        : std::runtime_error(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

  private:
    std::string reason_;
};

// ASCII letters compared without regard to case (how keys and status words match).
using base::json::EqualsIgnoreCase;

namespace detail {

template <class M> struct Codec;

// How the record mechanism reads and writes the wire: keys without regard to case, null only
// for strings, optionals and AnyJson, 10.0 as an integer, refusals that quote the value.
struct WireRules {
    static constexpr base::json::KeyMatch keys = base::json::KeyMatch::IgnoreCase;
    static constexpr bool nullKeepsValue = false;
    static constexpr bool nullRootRefused = false;
    static constexpr bool integralFloats = true;
    static constexpr bool previewRefused = true;

    static base::json::Refusal Mismatch(const std::string& path,
                                        const base::json::Expected& expected,
                                        const base::json::Got& got);
    static base::json::Refusal OutOfRange(const std::string& path,
                                          const base::json::Expected& expected,
                                          const base::json::Got& got) {
        return Mismatch(path, expected, got);
    }
    // Types with a Codec of their own.
    template <class M>
    static std::optional<base::json::Refusal> ReadOther(const Json& value, M& out,
                                                        const std::string& path) {
        try {
            Codec<M>::Read(value, out, path);
        } catch (const RecordReadError& e) {
            return base::json::Refusal{e.what(), e.reason()};
        }
        return std::nullopt;
    }
    template <class M> static Json WriteOther(const M& value) { return Codec<M>::Write(value); }
};

// The refusal of `got` where `expected` was wanted, as every wire read says it.
base::json::Refusal Refused(const std::string& path, std::string_view expected, const Json& got);
[[noreturn]] void FailType(const std::string& path, const char* expected, const Json& got);
std::string Dump(const Json& value);

// Every type the mechanism knows; a type it does not know brings its own specialization.
template <class M> struct Codec {
    static_assert(!base::json::detail::IsOther<M>, "a field of this type needs its own Codec");
    static Json Write(const M& v) { return base::json::WriteValue<WireRules>(v); }
    static void Read(const Json& j, M& out, const std::string& path) {
        if (auto refused = base::json::ReadValue<WireRules>(j, out, path))
            throw RecordReadError(refused->error, refused->reason);
    }
};

template <> struct Codec<AnyJson> {
    static Json Write(const AnyJson& v) { return v.value; }
    static void Read(const Json& j, AnyJson& out, const std::string&) { out.value = j; }
};

} // namespace detail

// The record as a JSON value (objects in declaration order).
template <Record T> Json ToJsonValue(const T& record) {
    return base::json::WriteValue<detail::WireRules>(record);
}

// The record as compact JSON text.
template <Record T> std::string WriteJson(const T& record) {
    return detail::Dump(ToJsonValue(record));
}

// Outcome of a read: a record, nothing (empty text or the literal null), or an error.
template <class T> struct ReadResult {
    std::optional<T> value;
    std::string error;  // non-empty exactly when the read failed
    std::string reason; // the error without any part of the text that was read

    bool Failed() const { return !error.empty(); }
};

// Reads a record from a parsed JSON value. null gives nothing.
template <Record T> ReadResult<T> FromJsonValue(const Json& json) {
    ReadResult<T> result;
    if (json.is_null()) return result;
    T record{};
    if (auto refused = base::json::ReadValue<detail::WireRules>(json, record)) {
        result.error = std::move(refused->error);
        result.reason = std::move(refused->reason);
    } else {
        result.value = std::move(record);
    }
    return result;
}
// Why a text did not parse.
struct ParseFailure {
    bool tooDeep = false; // nested deeper than MaxJsonDepth (JsonLimits.h)
    size_t byte = 0;      // where the text stopped being acceptable
    std::string message;  // the parser's message, which may quote a few bytes of the text
};

// Parses JSON text into a parsed value; nullopt and *error when the text is not JSON or nests
// deeper than MaxJsonDepth. An empty or blank text parses to null.
std::optional<Json> ParseJson(std::string_view text, std::string* error);
std::optional<Json> ParseJson(std::string_view text, ParseFailure* failure);

// Reads a record from JSON text: empty text and null give nothing; malformed or too deeply
// nested text or a wrong-typed value give the error.
template <Record T> ReadResult<T> ReadJson(std::string_view text) {
    ReadResult<T> result;
    ParseFailure failure;
    auto json = ParseJson(text, &failure);
    if (!json) {
        result.error = failure.message;
        result.reason = failure.tooDeep
                            ? failure.message
                            : "not valid JSON (at byte " + std::to_string(failure.byte) + ")";
        return result;
    }
    return FromJsonValue<T>(*json);
}

// Reads JSON text over an existing record: keys present overwrite, missing keys keep the
// record's current values (settings layered over a packaged file). Returns the error, or ""
// (also for empty text and null, which change nothing). On error the record is unchanged.
template <Record T> std::string ReadJsonInto(std::string_view text, T& record) {
    std::string error;
    auto json = ParseJson(text, &error);
    if (!json) return error;
    if (json->is_null()) return "";
    T copy = record;
    if (auto refused = base::json::ReadValue<detail::WireRules>(*json, copy)) return refused->error;
    record = std::move(copy);
    return "";
}

} // namespace Bus
