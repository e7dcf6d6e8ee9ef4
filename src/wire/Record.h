// The one JSON record mechanism. A record declares its fields once, inside the struct:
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
// NullableString, AnyJson, nested records, std::vector<…> and std::optional<…> of these.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "RecordMacros.h"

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

template <class T, class M> struct Field {
    std::string_view name;
    M T::*member;
};

template <class T>
concept Record = requires {
    T::RecordFields();
};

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
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

namespace detail {

[[noreturn]] void FailType(const std::string& path, const char* expected, const Json& got);
std::string Dump(const Json& value);
std::string JoinPath(const std::string& path, std::string_view key);
std::string IndexPath(const std::string& path, size_t index);

template <class M> struct Codec;

template <Record T> Json WriteRecord(const T& record);
template <Record T> void ReadRecord(const Json& json, T& record, const std::string& path);

template <> struct Codec<bool> {
    static Json Write(bool v) { return v; }
    static void Read(const Json& j, bool& out, const std::string& path) {
        if (!j.is_boolean()) FailType(path, "a boolean", j);
        out = j.get<bool>();
    }
};

template <class I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) struct Codec<I> {
    static Json Write(I v) { return v; }
    static void Read(const Json& j, I& out, const std::string& path) {
        const char* expected = sizeof(I) == 8 ? "a 64-bit integer" : "a 32-bit integer";
        if (j.is_number_unsigned()) {
            auto v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<I>::max()))
                FailType(path, expected, j);
            out = static_cast<I>(v);
        } else if (j.is_number_integer()) {
            auto v = j.get<int64_t>();
            if (v < static_cast<int64_t>(std::numeric_limits<I>::min()) ||
                v > static_cast<int64_t>(std::numeric_limits<I>::max()))
                FailType(path, expected, j);
            out = static_cast<I>(v);
        } else if (j.is_number_float()) {
            // 10.0 is an integer written with a fraction; 10.5 is not.
            // Range first: converting an out-of-range double to an integer is undefined.
            double d = j.get<double>();
            // The bounds are exact in double: min is -2^digits (or 0), max + 1 is 2^digits.
            const double upper = std::ldexp(1.0, std::numeric_limits<I>::digits);
            if (!(d >= static_cast<double>(std::numeric_limits<I>::min()) && d < upper) ||
                d != std::floor(d))
                FailType(path, expected, j);
            out = static_cast<I>(d);
        } else {
            FailType(path, expected, j);
        }
    }
};

template <> struct Codec<double> {
    static Json Write(double v) { return v; }
    static void Read(const Json& j, double& out, const std::string& path) {
        if (!j.is_number()) FailType(path, "a number", j);
        out = j.get<double>();
    }
};

template <> struct Codec<std::string> {
    static Json Write(const std::string& v) { return v; }
    static void Read(const Json& j, std::string& out, const std::string& path) {
        if (j.is_null()) {
            out.clear();
            return;
        }
        if (!j.is_string()) FailType(path, "a string", j);
        out = j.get<std::string>();
    }
};

template <> struct Codec<AnyJson> {
    static Json Write(const AnyJson& v) { return v.value; }
    static void Read(const Json& j, AnyJson& out, const std::string&) { out.value = j; }
};

template <class M> struct Codec<std::optional<M>> {
    static Json Write(const std::optional<M>& v) { return v ? Codec<M>::Write(*v) : Json(); }
    static void Read(const Json& j, std::optional<M>& out, const std::string& path) {
        if (j.is_null()) {
            out.reset();
            return;
        }
        M value{};
        Codec<M>::Read(j, value, path);
        out = std::move(value);
    }
};

template <class M> struct Codec<std::vector<M>> {
    static Json Write(const std::vector<M>& v) {
        Json array = Json::array();
        for (const auto& item : v)
            array.push_back(Codec<M>::Write(item));
        return array;
    }
    static void Read(const Json& j, std::vector<M>& out, const std::string& path) {
        if (!j.is_array()) FailType(path, "an array", j);
        std::vector<M> items;
        items.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            M item{};
            Codec<M>::Read(j[i], item, IndexPath(path, i));
            items.push_back(std::move(item));
        }
        out = std::move(items);
    }
};

template <Record T> struct Codec<T> {
    static Json Write(const T& v) { return WriteRecord(v); }
    static void Read(const Json& j, T& out, const std::string& path) {
        if (!j.is_object()) FailType(path, "an object", j);
        ReadRecord(j, out, path);
    }
};

template <Record T> Json WriteRecord(const T& record) {
    Json object = Json::object();
    std::apply(
        [&](const auto&... field) {
            ((object[std::string(field.name)] =
                  Codec<std::remove_cvref_t<decltype(record.*(field.member))>>::Write(
                      record.*(field.member))),
             ...);
        },
        T::RecordFields());
    return object;
}

template <Record T> void ReadRecord(const Json& json, T& record, const std::string& path) {
    constexpr auto fields = T::RecordFields();
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        std::apply(
            [&](const auto&... field) {
                // The first field whose name matches takes the value; a repeated key
                // overwrites, as the last one is what the sender meant.
                (void)((EqualsIgnoreCase(field.name, key)
                            ? (Codec<std::remove_cvref_t<decltype(record.*(field.member))>>::Read(
                                   it.value(), record.*(field.member), JoinPath(path, field.name)),
                               true)
                            : false) ||
                       ...);
            },
            fields);
    }
}

} // namespace detail

// The record as a JSON value (objects in declaration order).
template <Record T> Json ToJsonValue(const T& record) {
    return detail::WriteRecord(record);
}

// The record as compact JSON text.
template <Record T> std::string WriteJson(const T& record) {
    return detail::Dump(detail::WriteRecord(record));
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
    try {
        T record{};
        detail::Codec<T>::Read(json, record, "");
        result.value = std::move(record);
    } catch (const RecordReadError& e) {
        result.error = e.what();
        result.reason = e.reason();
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
    try {
        detail::Codec<T>::Read(*json, copy, "");
    } catch (const RecordReadError& e) {
        return e.what();
    }
    record = std::move(copy);
    return "";
}

} // namespace Bus
