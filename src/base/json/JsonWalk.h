// JsonWalk: hands a parsed value to a SAX handler as the events a reader of its text would
// report, so one reader serves texts and values that were parsed before.
#pragma once

#include <nlohmann/json.hpp>

namespace base::json {

// False when the handler stopped the walk.
bool WalkJson(const nlohmann::ordered_json& value, nlohmann::json_sax<nlohmann::json>& handler);

} // namespace base::json
