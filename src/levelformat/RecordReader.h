// RecordReader: reads a JSON text straight into plain records, without building a document
// first. Each record type declares its fields once, key → member:
//
//   template <> struct RecordFields<GridSize> {
//       static constexpr auto fields = std::tuple{Key("x", &GridSize::x), Key("y", &GridSize::y)};
//   };
//
// and the member's type says how its value is read: an int (a whole number that fits), a bool,
// a record (an object, read into the member), or a list of records or of ints (an array; a
// repeated key starts the list again). A list field may name the most entries it takes:
// Key("blocks", &LevelData::blocks, 4096). Keys match exactly; an unknown key is skipped with
// its whole value; a null leaves the member as it is, and a null list element adds a default
// one; any other value of the wrong type refuses the whole text, and so does a root that is
// not an object, a list longer than its field allows, or a text past the reader's limits
// (size, nesting, length of a text value). A refusal says which value and why, by its path:
// "blocks[3].state.color: expected an integer, got \"red\"".
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "levelformat/JsonScanner.h"

namespace tangle {

inline constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

template <class R, class M> struct RecordField {
    std::string_view key;
    M R::*member;
    std::size_t most; // entries a list field takes
};

template <class R, class M>
constexpr RecordField<R, M> Key(std::string_view key, M R::*member, std::size_t most = Unlimited) {
    return {key, member, most};
}

// What a reader refuses whatever the records say.
struct ReadLimits {
    std::size_t maxTextBytes = Unlimited;
    int maxDepth = JsonScanner::MaxDepth;
    std::size_t maxStringBytes = Unlimited; // any text value or key, skipped ones included
};

// Specialised for each record type with `static constexpr auto fields = std::tuple{Key...}`.
template <class R> struct RecordFields;

template <class R>
concept Record = requires {
    RecordFields<R>::fields;
};

// Reads Root, whose fields may hold records of the Nested types (every record type that some
// field holds must be listed, which the compiler checks).
template <Record Root, Record... Nested>
class RecordReader final : public nlohmann::json_sax<nlohmann::json> {
  public:
    // The records of the text, or nothing with the reason in *error.
    static std::optional<Root> Read(std::string_view text, std::string* error = nullptr,
                                    const ReadLimits& limits = {}) {
        std::string reason;
        if (text.size() > limits.maxTextBytes) {
            reason = "the text is " + std::to_string(text.size()) +
                     " bytes, more than the limit of " + std::to_string(limits.maxTextBytes);
        } else {
            Root root;
            RecordReader reader(root, limits);
            JsonScanner::Failure failure;
            if (JsonScanner::Scan(text, reader, &failure, limits.maxDepth)) return root;
            if (!reader.error_.empty())
                reason = std::move(reader.error_);
            else if (failure.tooDeep)
                reason = "nested deeper than the limit of " + std::to_string(limits.maxDepth) +
                         " levels (at byte " + std::to_string(failure.offset) + ")";
            else if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
                reason = "the text is empty";
            else
                reason = "not valid JSON (at byte " + std::to_string(failure.offset) + ")";
        }
        if (error) *error = std::move(reason);
        return std::nullopt;
    }

    bool null() override {
        if (frames_.empty()) return Refuse("null");
        if (skipDepth_ == 0) Next(); // a list still gains its default element
        return true;
    }
    bool boolean(bool value) override {
        return Scalar([&] { return std::string(value ? "true" : "false"); },
                      [&](Target& t) {
                          bool** flag = std::get_if<bool*>(&t);
                          if (flag) **flag = value;
                          return flag != nullptr;
                      });
    }
    bool number_integer(number_integer_t value) override { return Integer(value); }
    bool number_unsigned(number_unsigned_t value) override {
        constexpr auto largest = std::numeric_limits<std::int64_t>::max();
        return Integer(value > number_unsigned_t(largest) ? largest : std::int64_t(value));
    }
    bool number_float(number_float_t, const string_t& text) override {
        return Unreadable([&] { return Quote(text, false); });
    }
    bool string(string_t& text) override {
        return FitsLength(text) && Unreadable([&] { return Quote(text, true); });
    }
    bool binary(binary_t&) override {
        return Unreadable([] { return std::string("binary data"); });
    }

    bool start_object(std::size_t) override {
        if (frames_.empty()) {
            frames_.push_back({&root_, false, Unlimited, 0, {}, 0});
            return true;
        }
        if (skipDepth_ > 0) return Skip();
        Target t = Next();
        if (std::holds_alternative<std::monostate>(t)) return Skip();
        if (!IsRecord(t)) return Mismatch(t, "an object");
        leaf_.set = false;
        frames_.push_back({t, false, Unlimited, 0, leaf_.key, leaf_.index});
        return true;
    }
    bool start_array(std::size_t) override {
        if (frames_.empty()) return Refuse("a list");
        if (skipDepth_ > 0) return Skip();
        Target t = Next();
        if (std::holds_alternative<std::monostate>(t)) return Skip();
        if (!IsList(t)) return Mismatch(t, "a list");
        frames_.push_back({t, true, leaf_.most, 0, leaf_.key, leaf_.index});
        return true;
    }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    bool key(string_t& name) override {
        if (!FitsLength(name)) return false;
        if (skipDepth_ == 0) pending_ = FieldOf(frames_.back().target, name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

  private:
    // Where a value goes: nowhere (skipped), a scalar member, a record, or a list.
    using Target = std::variant<std::monostate, int*, bool*, std::vector<int>*, Root*, Nested*...,
                                std::vector<Nested>*...>;
    // A field the next value is for: where it goes, its key and, for a list, its limit.
    struct Field {
        Target target;
        std::string_view key; // the declared key (static storage)
        std::size_t most = Unlimited;
    };
    // Which value is being read, for messages: a field's key, or a list entry's index.
    struct Leaf {
        bool set = false; // false: the refusal is about the innermost value being read
        std::string_view key;
        std::size_t index = 0;
        std::size_t most = Unlimited;
    };
    struct Frame {
        Target target;        // the record being read, or the list being filled
        bool list;            //
        std::size_t most;     // a list's limit
        std::size_t count;    // a list's entries so far, those past the limit included
        std::string_view key; // how the parent named this value: a key, or (empty) an entry
        std::size_t index;    // of an entry
    };

    template <class T> static constexpr bool IsNested = (std::is_same_v<T, Nested> || ...);

    RecordReader(Root& root, const ReadLimits& limits) : root_(root), limits_(limits) {}

    static_assert(!IsNested<Root>, "the root is read only as the root");

    template <class T> struct IsVector : std::false_type {};
    template <class T> struct IsVector<std::vector<T>> : std::true_type {};

    template <template <class> class Test> static bool Holds(const Target& t) {
        return std::visit(
            [](auto p) {
                if constexpr (std::is_pointer_v<decltype(p)>)
                    return Test<std::remove_pointer_t<decltype(p)>>::value;
                return false;
            },
            t);
    }
    template <class T> struct IsRecordType : std::bool_constant<Record<T>> {};
    static bool IsList(const Target& t) { return Holds<IsVector>(t); }
    static bool IsRecord(const Target& t) { return Holds<IsRecordType>(t); }

    static Target Bind(int& v) { return &v; }
    static Target Bind(bool& v) { return &v; }
    template <class R> static Target Bind(R& record) {
        static_assert(IsNested<R>, "a record type that a field holds must be listed");
        return &record;
    }
    template <class E> static Target Bind(std::vector<E>& list) {
        static_assert(std::is_same_v<E, int> || IsNested<E>,
                      "list elements: ints or listed records");
        list.clear();
        return &list;
    }

    // The member of a record that a key names, or nowhere.
    static Field FieldOf(const Target& record, std::string_view name) {
        return std::visit(
            [&](auto p) -> Field {
                if constexpr (std::is_pointer_v<decltype(p)>) {
                    using R = std::remove_pointer_t<decltype(p)>;
                    if constexpr (Record<R>) return Lookup(*p, name);
                }
                return {};
            },
            record);
    }
    template <class R> static Field Lookup(R& record, std::string_view name) {
        Field found;
        std::apply(
            [&](const auto&... field) {
                (void)((field.key == name &&
                        (found = {Bind(record.*field.member), field.key, field.most}, true)) ||
                       ...);
            },
            RecordFields<R>::fields);
        return found;
    }

    // What the next value is for: the pending field, or a new default element of the list
    // (nowhere once the list is past its limit: the rest is only counted).
    Target Next() {
        Frame& f = frames_.back();
        if (!f.list) {
            Field field = std::exchange(pending_, Field{});
            leaf_ = {true, field.key, 0, field.most};
            return field.target;
        }
        leaf_ = {true, {}, f.count, Unlimited};
        Target entry = std::monostate{};
        if (++f.count > f.most) return entry;
        std::visit(
            [&entry](auto p) {
                if constexpr (std::is_pointer_v<decltype(p)>) {
                    if constexpr (IsVector<std::remove_pointer_t<decltype(p)>>::value)
                        entry = &p->emplace_back();
                }
            },
            f.target);
        return entry;
    }

    // A scalar value: skipped, or handed to `store`, which tells whether its type is right;
    // `got` describes the value for a refusal.
    template <class Got, class Store> bool Scalar(Got got, Store store) {
        if (frames_.empty()) return Refuse(got());
        if (skipDepth_ > 0) return true;
        Target t = Next();
        return std::holds_alternative<std::monostate>(t) || store(t) || Mismatch(t, got());
    }
    bool Integer(std::int64_t value) {
        auto got = [value] { return std::to_string(value); };
        bool outOfRange = false;
        bool read = Scalar(got, [&](Target& t) {
            int** number = std::get_if<int*>(&t);
            if (!number) return false;
            outOfRange =
                value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max();
            if (!outOfRange) **number = int(value);
            return true;
        });
        return read && (!outOfRange || Fail(got() + " is outside the 32-bit range"));
    }
    // A float, string or binary value: no field takes one.
    template <class Got> bool Unreadable(Got got) {
        return Scalar(got, [](Target&) { return false; });
    }

    bool Skip() {
        ++skipDepth_;
        return true;
    }
    bool End() {
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        const Frame& f = frames_.back();
        if (f.list && f.count > f.most) {
            leaf_ = {};
            return Fail(std::to_string(f.count) + " entries, more than the limit of " +
                        std::to_string(f.most));
        }
        frames_.pop_back();
        return true;
    }

    // ---- refusals, each naming the value by its path

    bool FitsLength(const string_t& text) {
        if (text.size() <= limits_.maxStringBytes) return true;
        leaf_ = {};
        return Fail("a text of " + std::to_string(text.size()) + " bytes, more than the limit of " +
                    std::to_string(limits_.maxStringBytes));
    }
    bool Refuse(const std::string& got) {
        error_ = "expected an object at the top, got " + got;
        return false;
    }
    bool Mismatch(const Target& t, const std::string& got) {
        const char* expected = std::holds_alternative<int*>(t)    ? "an integer"
                               : std::holds_alternative<bool*>(t) ? "true or false"
                               : IsList(t)                        ? "a list"
                                                                  : "an object";
        return Fail(std::string("expected ") + expected + ", got " + got);
    }
    bool Fail(const std::string& message) {
        std::string path;
        auto step = [&](std::string_view key, std::size_t index) {
            if (!key.empty())
                path.append(path.empty() ? "" : ".").append(key);
            else
                path += '[' + std::to_string(index) + ']';
        };
        for (std::size_t i = 1; i < frames_.size(); ++i)
            step(frames_[i].key, frames_[i].index);
        if (leaf_.set) step(leaf_.key, leaf_.index);
        error_ = (path.empty() ? std::string() : path + ": ") + message;
        return false;
    }
    static std::string Quote(const string_t& text, bool quoted) {
        constexpr std::size_t Shown = 40;
        std::string shown = text.size() > Shown ? text.substr(0, Shown) + "..." : text;
        return quoted ? "\"" + shown + "\"" : shown;
    }

    Root& root_;
    const ReadLimits& limits_;
    std::vector<Frame> frames_;
    Field pending_;
    Leaf leaf_;
    int skipDepth_ = 0;
    std::string error_;
};

} // namespace tangle
