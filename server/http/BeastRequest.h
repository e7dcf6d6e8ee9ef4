// From Beast's parsed request to the server's own HttpRequest: decoded target, headers,
// body. Kept apart from HttpMessage.h so that endpoint code never sees a Beast type; the HTTP
// core and the request fuzzer use it.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include "server/http/HttpMessage.h"

namespace tangle::server {

using BeastRequest = boost::beast::http::request<boost::beast::http::string_body>;

// False when the request target has a malformed percent escape.
bool FromBeast(const BeastRequest& raw, HttpRequest& request);

} // namespace tangle::server
