// RecordWriter: a record as a JSON value, from its field list (RecordFields.h): every field
// present, in declaration order, under its name; an absent optional as null; a type the
// mechanism does not know itself as Rules::WriteOther makes it. Written compact, the text is
// the same byte for byte every time (signatures and checksums are taken over it).
#pragma once

#include <string>
#include <tuple>
#include <type_traits>

#include "base/json/RecordReader.h"

namespace base::json {

template <class Rules, class M> Json WriteValue(const M& value) {
    if constexpr (std::is_same_v<M, bool> || detail::IsInteger<M> || std::is_floating_point_v<M> ||
                  std::is_same_v<M, std::string>) {
        return value;
    } else if constexpr (detail::IsOptional<M>::value) {
        return value ? WriteValue<Rules>(*value) : Json();
    } else if constexpr (detail::IsVector<M>::value) {
        Json array = Json::array();
        for (const auto& item : value)
            array.push_back(WriteValue<Rules>(item));
        return array;
    } else if constexpr (Record<M>) {
        Json object = Json::object();
        std::apply(
            [&](const auto&... field) {
                ((object[std::string(field.name)] = WriteValue<Rules>(value.*(field.member))), ...);
            },
            M::RecordFields());
        return object;
    } else {
        return Rules::WriteOther(value);
    }
}

} // namespace base::json
