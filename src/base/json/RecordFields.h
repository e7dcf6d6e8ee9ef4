// A record's fields, declared once inside the struct, in order, each as key → member:
//
//     struct Point {
//         int x = 0;
//         int y = 0;
//         TANGLE_RECORD(Point, x, y) // the key of each field is its name
//     };
//
// or, where a list field names the most entries it takes, written out:
//
//     static constexpr auto RecordFields() {
//         return std::tuple{base::json::Key("blocks", &Level::blocks, 4096)};
//     }
//
// RecordReader.h reads records from JSON and RecordWriter.h writes them, both from this list.
#pragma once

#include <cstddef>
#include <limits>
#include <string_view>
#include <tuple>

#include "base/json/RecordMacros.h"

namespace base::json {

inline constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

template <class R, class M> struct Field {
    std::string_view name;
    M R::*member;
    std::size_t most = Unlimited; // entries a list field takes
};

template <class R, class M>
constexpr Field<R, M> Key(std::string_view name, M R::*member, std::size_t most = Unlimited) {
    return {name, member, most};
}

template <class T>
concept Record = requires {
    T::RecordFields();
};

// How a key of the text is matched to a field's name.
enum class KeyMatch { Exact, IgnoreCase };

// ASCII letters compared without regard to case.
bool EqualsIgnoreCase(std::string_view a, std::string_view b);

inline bool KeysMatch(std::string_view name, std::string_view key, KeyMatch match) {
    return match == KeyMatch::Exact ? name == key : EqualsIgnoreCase(name, key);
}

} // namespace base::json
