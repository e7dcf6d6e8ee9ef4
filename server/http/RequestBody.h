// Reads a request body into its wire record (the same record the client writes): keys
// matched without regard to case, unknown keys ignored; a body that is not a JSON object or
// a value of the wrong type is a 400 naming the problem, and a body nested deeper than the
// wire limit a 400 of its own code. The answers name fields and offsets, never the body's text.
#pragma once

#include <string>
#include <wire/Record.h>

#include "server/api/ApiError.h"

namespace tangle::server {

template <Bus::Record T> T ReadBody(const std::string& body) {
    Bus::ParseFailure failure;
    auto json = Bus::ParseJson(body, &failure);
    if (!json && failure.tooDeep) {
        throw ApiError(400, ErrorCode::TooDeep, "request body " + failure.message);
    }
    if (!json) {
        throw ApiError::BadRequest("request body is not valid JSON (at byte " +
                                   std::to_string(failure.byte) + ")");
    }
    auto read = Bus::FromJsonValue<T>(*json);
    if (read.Failed()) throw ApiError::BadRequest("request body is unreadable: " + read.reason);
    if (!read.value) throw ApiError::BadRequest("request body is empty");
    return *read.value;
}

// The field's text; a 400 when it is absent or empty.
inline std::string Required(const Bus::NullableString& value, const char* field) {
    if (Bus::IsNullOrEmpty(value)) {
        throw ApiError::BadRequest(std::string("field \"") + field + "\" is required");
    }
    return *value;
}

} // namespace tangle::server
