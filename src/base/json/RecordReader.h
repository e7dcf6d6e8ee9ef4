// RecordReader: the one reader of JSON records. It takes the events of a text (JsonScanner) or
// of a parsed value (JsonWalk) and puts each value straight into the member its key names,
// from the record's field list (RecordFields.h), without building a document first.
//
// What every reading shares: a key that names no field is skipped with its whole value; a
// missing key leaves the member as it is; the first field whose name matches takes the value;
// a value of the wrong type refuses the whole text, naming it by its path
// ("blocks[3].state.color"); a list field is emptied by its key, so a repeated key starts it
// again, and names the most entries it takes. What differs between users is a parameter, the
// rules type:
//
//   struct Rules {
//       static constexpr KeyMatch keys;         // exact, or without regard to letter case
//       static constexpr bool nullKeepsValue;   // null leaves any member as it is (a list
//                                               // entry stays a default one); else only
//                                               // strings, optionals and other types take it
//       static constexpr bool nullRootRefused;  // the top value may not be null
//       static constexpr bool integralFloats;   // 10.0 reads into an integer
//       static constexpr bool previewRefused;   // a refused object or list is kept whole for
//                                               // the message (Got::value)
//       static Refusal Mismatch(const std::string& path, const Expected&, const Got&);
//       static Refusal OutOfRange(const std::string& path, const Expected&, const Got&);
//       template <class M> static std::optional<Refusal> ReadOther(const Json&, M&,
//                                                                 const std::string& path);
//   };
//
// Member types: bool, integers (a whole number that fits), double, std::string (null reads as
// ""), std::optional and std::vector of these, records, and any other type, which is read
// whole as a parsed value by Rules::ReadOther.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/json/JsonScanner.h"
#include "base/json/JsonWalk.h"
#include "base/json/RecordFields.h"

namespace base::json {

using Json = nlohmann::ordered_json;

// What a refused value should have been.
struct Expected {
    enum Kind { Boolean, Integer, Number, String, List, Object } kind = Object;
    int bits = 32; // of an integer
};

// A refused value as the reader met it.
struct Got {
    enum Kind { Null, Boolean, Integer, Unsigned, Float, String, Object, List } kind = Null;
    bool boolean = false;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double number = 0;
    std::string_view text;       // a float as written, or a string's value
    const Json* value = nullptr; // a refused object or list, when the rules keep it

    // The value itself (an object or a list only when kept).
    Json AsJson() const;
};

// Why a reading stopped; reason says the same without any part of the text.
struct Refusal {
    std::string error;
    std::string reason;
};

// What a reading refuses whatever the records say.
struct ReadLimits {
    std::size_t maxTextBytes = Unlimited;
    int maxDepth = JsonScanner::MaxDepth;
    std::size_t maxStringBytes = Unlimited; // any text value or key, skipped ones included
};

namespace detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type {};

template <class M>
inline constexpr bool IsInteger = std::is_integral_v<M> && !std::is_same_v<M, bool>;

// A type the mechanism does not know itself: the rules read and write it.
template <class M>
inline constexpr bool IsOther =
    !std::is_same_v<M, bool> && !IsInteger<M> && !std::is_floating_point_v<M> &&
    !std::is_same_v<M, std::string> && !IsOptional<M>::value && !IsVector<M>::value && !Record<M>;

} // namespace detail

template <class Rules> class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    // Reads into `root`, a member of any type above; `path` names it in refusals.
    template <class R>
    RecordReader(R& root, const ReadLimits& limits = {}, std::string path = {})
        : root_{&root, &OpsOf<R>, {}, Unlimited}, limits_(limits), rootPath_(std::move(path)) {}

    // Why the reading stopped, once a handler call returned false because of a value.
    const std::optional<Refusal>& Refused() const { return refusal_; }

    bool null() override {
        if (capture_) return Capture(Json());
        if (skipDepth_ > 0) return true;
        bool root = frames_.empty();
        Slot s = Next();
        if (!s.ops) return true;
        if (root && Rules::nullRootRefused) return Mismatch(s, Got{});
        if (s.ops->kind == Kind::Optional) {
            s.ops->reset(s.at);
            return true;
        }
        if (s.ops->kind == Kind::String) {
            s.ops->setString(s.at, std::string());
            return true;
        }
        if (s.ops->kind == Kind::Other) return Other(s, Json());
        return Rules::nullKeepsValue || Mismatch(s, Got{});
    }
    bool boolean(bool value) override {
        if (capture_) return Capture(Json(value));
        if (skipDepth_ > 0) return true;
        Slot s = Value();
        if (!s.ops) return true;
        if (s.ops->kind == Kind::Bool) {
            s.ops->setBool(s.at, value);
            return true;
        }
        if (s.ops->kind == Kind::Other) return Other(s, Json(value));
        Got got{Got::Boolean};
        got.boolean = value;
        return Mismatch(s, got);
    }
    bool number_integer(number_integer_t value) override {
        if (capture_) return Capture(Json(value));
        Got got{Got::Integer};
        got.integer = value;
        return Whole(got, value < 0, std::uint64_t(value));
    }
    bool number_unsigned(number_unsigned_t value) override {
        if (capture_) return Capture(Json(value));
        Got got{Got::Unsigned};
        got.unsignedInteger = value;
        return Whole(got, false, value);
    }
    bool number_float(number_float_t value, const string_t& text) override {
        if (capture_) return Capture(Json(value));
        if (skipDepth_ > 0) return true;
        Slot s = Value();
        if (!s.ops) return true;
        Got got{Got::Float};
        got.number = value;
        got.text = text;
        switch (s.ops->kind) {
        case Kind::Number:
            s.ops->setNumber(s.at, value);
            return true;
        case Kind::Integer:
            // 10.0 is an integer written with a fraction; 10.5 is not. The range first:
            // converting an out-of-range double to an integer is undefined.
            if (Rules::integralFloats && value >= s.ops->lowest && value < s.ops->pastHighest &&
                value == std::floor(value)) {
                s.ops->setFloat(s.at, value);
                return true;
            }
            return Mismatch(s, got);
        case Kind::Other:
            return Other(s, Json(value));
        default:
            return Mismatch(s, got);
        }
    }
    bool string(string_t& text) override {
        if (!FitsLength(text)) return false;
        if (capture_) return Capture(Json(text));
        if (skipDepth_ > 0) return true;
        Slot s = Value();
        if (!s.ops) return true;
        if (s.ops->kind == Kind::String) {
            s.ops->setString(s.at, std::move(text));
            return true;
        }
        if (s.ops->kind == Kind::Other) return Other(s, Json(text));
        Got got{Got::String};
        got.text = text;
        return Mismatch(s, got);
    }
    bool binary(binary_t& bytes) override {
        if (capture_) return Capture(Json::binary(bytes));
        if (skipDepth_ > 0) return true;
        Slot s = Value();
        if (!s.ops) return true;
        if (s.ops->kind == Kind::Other) return Other(s, Json::binary(bytes));
        return Stop("binary data");
    }

    bool start_object(std::size_t) override { return Open(false); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override {
        if (!FitsLength(name)) return false;
        if (capture_) {
            capture_->key = std::move(name);
            return true;
        }
        if (skipDepth_ > 0) return true;
        const Frame& f = frames_.back();
        pending_ = f.slot.ops->field(f.slot.at, name);
        // The key starts the list again, whatever its value.
        if (pending_.ops && pending_.ops->kind == Kind::List) pending_.ops->reset(pending_.at);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    enum class Kind { Bool, Integer, Number, String, Optional, List, Record, Other };

    struct Ops;
    // Where a value goes: a member (nowhere when `ops` is null), how its parent names it, and
    // for a list field the most entries it takes.
    struct Slot {
        void* at = nullptr;
        const Ops* ops = nullptr;
        std::string_view key;
        std::size_t most = Unlimited;
    };
    // How a value of one member type is taken.
    struct Ops {
        Kind kind;
        Expected expected;
        const Ops* inner = nullptr; // an optional's value, a list's entry
        // an integer's range, as the integers of a text and as doubles
        std::int64_t min = 0;
        std::uint64_t max = 0;
        double lowest = 0, pastHighest = 0;
        void (*setBool)(void*, bool) = nullptr;
        void (*setInteger)(void*, std::uint64_t) = nullptr; // the value's bits, in range
        void (*setFloat)(void*, double) = nullptr;          // a whole double, in range
        void (*setNumber)(void*, double) = nullptr;
        void (*setString)(void*, std::string&&) = nullptr;
        void* (*emplace)(void*) = nullptr; // a fresh value of an optional, a new list entry
        void (*reset)(void*) = nullptr;    // an optional to none, a list to empty
        Slot (*field)(void*, std::string_view) = nullptr; // of a record, the field a key names
        std::optional<Refusal> (*other)(void*, const Json&, const std::string&) = nullptr;
    };

    template <class M> static constexpr Ops MakeOps() {
        Ops ops{};
        if constexpr (std::is_same_v<M, bool>) {
            ops.kind = Kind::Bool;
            ops.expected = {Expected::Boolean};
            ops.setBool = [](void* at, bool v) { *static_cast<M*>(at) = v; };
        } else if constexpr (detail::IsInteger<M>) {
            ops.kind = Kind::Integer;
            ops.expected = {Expected::Integer, sizeof(M) == 8 ? 64 : 32};
            ops.min = std::int64_t(std::numeric_limits<M>::min());
            ops.max = std::uint64_t(std::numeric_limits<M>::max());
            // The bounds are exact in double: min is -2^digits (or 0), max + 1 is 2^digits.
            ops.lowest = double(std::numeric_limits<M>::min());
            ops.pastHighest = double(std::uint64_t(1) << (std::numeric_limits<M>::digits - 1)) * 2;
            ops.setInteger = [](void* at, std::uint64_t bits) {
                *static_cast<M*>(at) = static_cast<M>(bits);
            };
            ops.setFloat = [](void* at, double v) { *static_cast<M*>(at) = static_cast<M>(v); };
        } else if constexpr (std::is_floating_point_v<M>) {
            ops.kind = Kind::Number;
            ops.expected = {Expected::Number};
            ops.setNumber = [](void* at, double v) { *static_cast<M*>(at) = M(v); };
        } else if constexpr (std::is_same_v<M, std::string>) {
            ops.kind = Kind::String;
            ops.expected = {Expected::String};
            ops.setString = [](void* at, std::string&& v) { *static_cast<M*>(at) = std::move(v); };
        } else if constexpr (detail::IsOptional<M>::value) {
            ops.kind = Kind::Optional;
            ops.inner = &OpsOf<typename M::value_type>;
            ops.emplace = [](void* at) -> void* { return &static_cast<M*>(at)->emplace(); };
            ops.reset = [](void* at) { static_cast<M*>(at)->reset(); };
        } else if constexpr (detail::IsVector<M>::value) {
            ops.kind = Kind::List;
            ops.expected = {Expected::List};
            ops.inner = &OpsOf<typename M::value_type>;
            ops.emplace = [](void* at) -> void* { return &static_cast<M*>(at)->emplace_back(); };
            ops.reset = [](void* at) { static_cast<M*>(at)->clear(); };
        } else if constexpr (Record<M>) {
            ops.kind = Kind::Record;
            ops.expected = {Expected::Object};
            ops.field = [](void* at, std::string_view key) {
                return FieldOf(*static_cast<M*>(at), key);
            };
        } else {
            ops.kind = Kind::Other;
            ops.expected = {Expected::Object};
            ops.other = [](void* at, const Json& value, const std::string& path) {
                return Rules::ReadOther(value, *static_cast<M*>(at), path);
            };
        }
        return ops;
    }
    template <class M> static constexpr Ops OpsOf = MakeOps<M>();

    template <class R> static Slot FieldOf(R& record, std::string_view key) {
        Slot found;
        std::apply(
            [&](const auto&... field) {
                (void)((KeysMatch(field.name, key, Rules::keys) &&
                        (found = Slot{&(record.*field.member),
                                      &OpsOf<std::remove_cvref_t<decltype(record.*field.member)>>,
                                      field.name, field.most},
                         true)) ||
                       ...);
            },
            R::RecordFields());
        return found;
    }

    // The record being read, or the list being filled.
    struct Frame {
        Slot slot;
        bool list = false;
        std::size_t count = 0; // a list's entries so far, those past its limit included
        std::size_t index = 0; // of this value, when it is a list's entry
    };
    // Which value is being read, for refusals: a field's key, or a list entry's index.
    struct Leaf {
        bool set = false; // false: a refusal is about the value that holds it
        std::string_view key;
        std::size_t index = 0;
    };
    // A value kept whole: for a member of another type, or for the message about it.
    struct Kept {
        Json value;
        std::vector<Json*> open;
        std::string key;
        Slot slot;
        std::optional<Got::Kind> refused; // set: the value is kept for a refusal
    };

    // What the next value is for: the root, the pending field, or a new entry of the list
    // (nowhere once the list is past its limit: the rest is only counted).
    Slot Next() {
        if (frames_.empty()) {
            leaf_ = {};
            return std::exchange(root_, Slot{});
        }
        Frame& f = frames_.back();
        if (!f.list) {
            Slot field = std::exchange(pending_, Slot{});
            leaf_ = {true, field.key, 0};
            return field;
        }
        leaf_ = {true, {}, f.count};
        if (++f.count > f.slot.most) return {};
        return Slot{f.slot.ops->emplace(f.slot.at), f.slot.ops->inner, {}, Unlimited};
    }
    // The next value's member with any optional around it given a value.
    Slot Value() {
        Slot s = Next();
        while (s.ops && s.ops->kind == Kind::Optional)
            s = Slot{s.ops->emplace(s.at), s.ops->inner, s.key, s.most};
        return s;
    }

    bool Whole(const Got& got, bool negative, std::uint64_t bits) {
        if (skipDepth_ > 0) return true;
        Slot s = Value();
        if (!s.ops) return true;
        switch (s.ops->kind) {
        case Kind::Integer: {
            bool fits = negative ? std::int64_t(bits) >= s.ops->min : bits <= s.ops->max;
            if (!fits) return Refuse(Rules::OutOfRange(Path(), s.ops->expected, got));
            s.ops->setInteger(s.at, bits);
            return true;
        }
        case Kind::Number:
            s.ops->setNumber(s.at, got.kind == Got::Integer ? double(got.integer)
                                                            : double(got.unsignedInteger));
            return true;
        case Kind::Other:
            return Other(s, got.AsJson());
        default:
            return Mismatch(s, got);
        }
    }

    bool Open(bool list) {
        if (capture_) return Capture(list ? Json::array() : Json::object(), true);
        if (skipDepth_ > 0) return Skip();
        Slot s = Value();
        if (!s.ops) return Skip();
        Kind want = list ? Kind::List : Kind::Record;
        if (s.ops->kind == want) {
            if (list) s.ops->reset(s.at);
            frames_.push_back({s, list, 0, leaf_.index});
            leaf_ = {};
            return true;
        }
        Got::Kind got = list ? Got::List : Got::Object;
        if (s.ops->kind == Kind::Other || Rules::previewRefused) {
            capture_.emplace();
            capture_->slot = s;
            if (s.ops->kind != Kind::Other) capture_->refused = got;
            return Capture(list ? Json::array() : Json::object(), true);
        }
        return Mismatch(s, Got{got});
    }
    bool Close() {
        if (capture_) {
            capture_->open.pop_back();
            return !capture_->open.empty() || Finish();
        }
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        const Frame& f = frames_.back();
        if (f.list && f.count > f.slot.most) {
            leaf_ = {};
            return Stop(std::to_string(f.count) + " entries, more than the limit of " +
                        std::to_string(f.slot.most));
        }
        frames_.pop_back();
        return true;
    }
    bool Skip() {
        ++skipDepth_;
        return true;
    }

    // A value of the kept one: placed in the innermost open object or list, or the whole.
    bool Capture(Json value, bool opens = false) {
        Kept& k = *capture_;
        Json* at;
        if (k.open.empty() && !opens) {
            k.value = std::move(value);
            return Finish();
        }
        if (k.open.empty()) {
            k.value = std::move(value);
            at = &k.value;
        } else if (k.open.back()->is_array()) {
            k.open.back()->push_back(std::move(value));
            at = &k.open.back()->back();
        } else {
            at = &((*k.open.back())[k.key] = std::move(value));
        }
        if (opens) k.open.push_back(at);
        return true;
    }
    // The kept value is complete.
    bool Finish() {
        Kept k = std::move(*capture_);
        capture_.reset();
        if (k.refused) {
            Got got{*k.refused};
            got.value = &k.value;
            return Mismatch(k.slot, got);
        }
        return Other(k.slot, k.value);
    }
    bool Other(const Slot& s, const Json& value) {
        std::optional<Refusal> refused = s.ops->other(s.at, value, Path());
        return !refused || Refuse(std::move(*refused));
    }

    bool FitsLength(const string_t& text) {
        if (text.size() <= limits_.maxStringBytes) return true;
        leaf_ = {};
        return Stop("a text of " + std::to_string(text.size()) + " bytes, more than the limit of " +
                    std::to_string(limits_.maxStringBytes));
    }
    bool Mismatch(const Slot& s, const Got& got) {
        return Refuse(Rules::Mismatch(Path(), s.ops->expected, got));
    }
    // A refusal of the reader's own (a limit), said the same for every reading.
    bool Stop(const std::string& message) {
        std::string path = Path();
        std::string error = (path.empty() ? std::string() : path + ": ") + message;
        return Refuse({error, error});
    }
    bool Refuse(Refusal refusal) {
        refusal_ = std::move(refusal);
        return false;
    }
    // The path of the value being read: every open record and list below the root, then
    // the value itself unless a refusal is about what holds it.
    std::string Path() const {
        std::string path = rootPath_;
        auto step = [&](std::string_view key, std::size_t index) {
            if (!key.empty())
                path.append(path.empty() ? "" : ".").append(key);
            else
                path += '[' + std::to_string(index) + ']';
        };
        for (std::size_t i = 1; i < frames_.size(); ++i)
            step(frames_[i].slot.key, frames_[i].index);
        if (leaf_.set) step(leaf_.key, leaf_.index);
        return path;
    }

    Slot root_;
    const ReadLimits limits_;
    const std::string rootPath_;
    std::vector<Frame> frames_;
    Slot pending_;
    Leaf leaf_;
    int skipDepth_ = 0;
    std::optional<Kept> capture_;
    std::optional<Refusal> refusal_;
};

// Reads a text into a new R; nothing, with the refusal in *refusal, when the text is no JSON,
// goes past a limit or holds a value the record refuses.
template <class Rules, class R>
std::optional<R> ReadText(std::string_view text, Refusal* refusal = nullptr,
                          const ReadLimits& limits = {}) {
    std::string reason;
    if (text.size() > limits.maxTextBytes) {
        reason = "the text is " + std::to_string(text.size()) + " bytes, more than the limit of " +
                 std::to_string(limits.maxTextBytes);
    } else {
        R root{};
        RecordReader<Rules> reader(root, limits);
        JsonScanner::Failure failure;
        if (JsonScanner::Scan(text, reader, &failure, limits.maxDepth)) return root;
        if (reader.Refused()) {
            if (refusal) *refusal = *reader.Refused();
            return std::nullopt;
        }
        if (failure.tooDeep)
            reason = "nested deeper than the limit of " + std::to_string(limits.maxDepth) +
                     " levels (at byte " + std::to_string(failure.offset) + ")";
        else if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
            reason = "the text is empty";
        else
            reason = "not valid JSON (at byte " + std::to_string(failure.offset) + ")";
    }
    if (refusal) *refusal = {reason, reason};
    return std::nullopt;
}

// Reads a parsed value into `out` (its present keys over the members' current values); the
// refusal, or nothing when it was read. `path` names `out` in refusals.
template <class Rules, class M>
std::optional<Refusal> ReadValue(const Json& value, M& out, const std::string& path = {}) {
    RecordReader<Rules> reader(out, ReadLimits{}, path);
    if (WalkJson(value, reader)) return std::nullopt;
    if (reader.Refused()) return reader.Refused();
    return Refusal{"the value cannot be read", "the value cannot be read"};
}

} // namespace base::json
