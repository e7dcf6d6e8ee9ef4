// The answer envelope every endpoint uses: {"code":0,"message":null,"data":…} on success,
// {"code":N,"message":"…","data":null} on failure.
#pragma once

#include <nlohmann/json.hpp>

#include "server/api/ApiError.h"
#include "server/http/HttpMessage.h"

namespace tangle::server {

using Json = nlohmann::ordered_json;

HttpResponse OkEnvelope(const Json& data);
HttpResponse ErrorEnvelope(const ApiError& error);

} // namespace tangle::server
