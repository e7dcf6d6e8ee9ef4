/*
 * Walks a parsed value depth first, in its stored order, and calls the handler for each part. A
 * false from the handler ends the recursion at every level, so no further events follow, not even
 * the closing ones.
 */
#include "base/json/JsonWalk.h"

#include <string>

namespace base::json {

bool WalkJson(const nlohmann::ordered_json& value, nlohmann::json_sax<nlohmann::json>& handler) {
    using Type = nlohmann::ordered_json::value_t;
    switch (value.type()) {
    case Type::null:
        return handler.null();
    case Type::boolean:
        return handler.boolean(value.get<bool>());
    case Type::number_integer:
        return handler.number_integer(value.get<std::int64_t>());
    case Type::number_unsigned:
        return handler.number_unsigned(value.get<std::uint64_t>());
    case Type::number_float: {
        // The handler also expects the number's spelling, which a parsed value no longer has, so
        // it is written out anew.
        std::string text = value.dump();
        return handler.number_float(value.get<double>(), text);
    }
    case Type::string: {
        // The handler takes a non-const reference and may move the text out, so it gets a copy and
        // the walked value stays intact.
        std::string text = value.get_ref<const std::string&>();
        return handler.string(text);
    }
    case Type::binary: {
        nlohmann::json::binary_t bytes = value.get_binary();
        return handler.binary(bytes);
    }
    case Type::object:
        if (!handler.start_object(value.size())) return false;
        for (auto it = value.begin(); it != value.end(); ++it) {
            std::string key = it.key();
            if (!handler.key(key) || !WalkJson(it.value(), handler)) return false;
        }
        return handler.end_object();
    case Type::array:
        if (!handler.start_array(value.size())) return false;
        for (const auto& element : value)
            if (!WalkJson(element, handler)) return false;
        return handler.end_array();
    case Type::discarded:
        break;
    }
    // Reached only for a discarded value, which has no event to report.
    return false;
}

} // namespace base::json
