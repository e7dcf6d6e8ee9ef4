/*
 * Rebuilds a JSON value from a refused one, reading the member that its kind selects.
 */
#include "base/json/RecordReader.h"

namespace base::json {

Json Got::AsJson() const {
    switch (kind) {
    case Null:
        return Json();
    case Boolean:
        return Json(boolean);
    case Integer:
        return Json(integer);
    case Unsigned:
        return Json(unsignedInteger);
    case Float:
        return Json(number);
    case String:
        return Json(std::string(text));
    case Object:
        // Without a kept value, an empty object still shows the kind; lists do likewise.
        return value ? *value : Json::object();
    case List:
        return value ? *value : Json::array();
    }
    return Json();
}

} // namespace base::json
