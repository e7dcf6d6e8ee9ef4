// RecordReader: reads a JSON text straight into plain records, without building a document
// first. Each record type declares its fields once, key → member:
//
//   template <> struct RecordFields<GridSize> {
//       static constexpr auto fields = std::tuple{Key("x", &GridSize::x), Key("y", &GridSize::y)};
//   };
//
// and the member's type says how its value is read: an int (a whole number that fits), a bool,
// a record (an object, read into the member), or a list of records or of ints (an array; a
// repeated key starts the list again). Keys match exactly; an unknown key is skipped with its
// whole value; a null leaves the member as it is, and a null list element adds a default one;
// any other value of the wrong type refuses the whole text, and so does a root that is not an
// object.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/board/level/JsonScanner.h"

namespace tangle {

template <class R, class M> struct RecordField {
    std::string_view key;
    M R::*member;
};

template <class R, class M> constexpr RecordField<R, M> Key(std::string_view key, M R::*member) {
    return {key, member};
}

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
    static std::optional<Root> Read(std::string_view text) {
        Root root;
        RecordReader reader(root);
        if (!JsonScanner::Scan(text, reader)) return std::nullopt;
        return root;
    }

    bool null() override {
        if (frames_.empty()) return false;
        if (skipDepth_ == 0) Next(); // a list still gains its default element
        return true;
    }
    bool boolean(bool value) override {
        return Scalar([&](Target& t) {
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
    bool number_float(number_float_t, const string_t&) override { return Unreadable(); }
    bool string(string_t&) override { return Unreadable(); }
    bool binary(binary_t&) override { return Unreadable(); }

    bool start_object(std::size_t) override {
        if (frames_.empty()) {
            frames_.push_back({&root_, false});
            return true;
        }
        if (skipDepth_ > 0) return Skip();
        Target t = Next();
        if (std::holds_alternative<std::monostate>(t)) return Skip();
        if (!IsRecord(t)) return false;
        frames_.push_back({t, false});
        return true;
    }
    bool start_array(std::size_t) override {
        if (frames_.empty()) return false;
        if (skipDepth_ > 0) return Skip();
        Target t = Next();
        if (std::holds_alternative<std::monostate>(t)) return Skip();
        if (!IsList(t)) return false;
        frames_.push_back({t, true});
        return true;
    }
    bool end_object() override { return End(); }
    bool end_array() override { return End(); }
    bool key(string_t& name) override {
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
    struct Frame {
        Target target; // the record being read, or the list being filled
        bool list;
    };

    template <class T> static constexpr bool IsNested = (std::is_same_v<T, Nested> || ...);

    explicit RecordReader(Root& root) : root_(root) {}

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
    static Target FieldOf(const Target& record, std::string_view name) {
        return std::visit(
            [&](auto p) -> Target {
                if constexpr (std::is_pointer_v<decltype(p)>) {
                    using R = std::remove_pointer_t<decltype(p)>;
                    if constexpr (Record<R>) return Lookup(*p, name);
                }
                return {};
            },
            record);
    }
    template <class R> static Target Lookup(R& record, std::string_view name) {
        Target found;
        std::apply(
            [&](const auto&... field) {
                (void)((field.key == name && (found = Bind(record.*field.member), true)) || ...);
            },
            RecordFields<R>::fields);
        return found;
    }

    // What the next value is for: the pending field, or a new default element of the list.
    Target Next() {
        Frame& f = frames_.back();
        if (!f.list) return std::exchange(pending_, Target{});
        return std::visit(
            [](auto p) -> Target {
                if constexpr (std::is_pointer_v<decltype(p)>) {
                    if constexpr (IsVector<std::remove_pointer_t<decltype(p)>>::value)
                        return &p->emplace_back();
                }
                return {};
            },
            f.target);
    }

    // A scalar value: skipped, or handed to `store`, which tells whether its type is right.
    template <class Store> bool Scalar(Store store) {
        if (frames_.empty()) return false;
        if (skipDepth_ > 0) return true;
        Target t = Next();
        return std::holds_alternative<std::monostate>(t) || store(t);
    }
    bool Integer(std::int64_t value) {
        return Scalar([&](Target& t) {
            int** number = std::get_if<int*>(&t);
            if (!number || value < std::numeric_limits<int>::min() ||
                value > std::numeric_limits<int>::max())
                return false;
            **number = int(value);
            return true;
        });
    }
    // A float, string or binary value: no field takes one.
    bool Unreadable() {
        return Scalar([](Target&) { return false; });
    }

    bool Skip() {
        ++skipDepth_;
        return true;
    }
    bool End() {
        if (skipDepth_ > 0)
            --skipDepth_;
        else
            frames_.pop_back();
        return true;
    }

    Root& root_;
    std::vector<Frame> frames_;
    Target pending_;
    int skipDepth_ = 0;
};

} // namespace tangle
