// The checks every request passes before an endpoint runs: a known app id, a timestamp
// within the window of the server's clock, and the signature MD5(app id + timestamp +
// secret) in lower-case hex, compared in constant time; and, for endpoints that need a
// player, a bearer token that exists and has not expired. Each failure throws ApiError 401.
#pragma once

#include <string>
#include <string_view>

#include "server/api/ApiContext.h"

namespace tangle::server {

void CheckSignature(const HttpRequest& request, const Settings& settings, int64_t now);
// The player id of the request's bearer token.
std::string CheckBearer(const HttpRequest& request, Store& store, int64_t now);

// Bearer tokens are random; only their SHA-256 is stored.
std::string NewBearerToken();
std::string HashBearerToken(std::string_view token);

} // namespace tangle::server
