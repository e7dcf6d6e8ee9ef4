// From Beast's parsed request to the server's own HttpRequest: decoded target, headers,
// body. Kept apart from HttpMessage.h so that endpoint code never sees a Beast type; the HTTP
// core and the request fuzzer use it.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <string_view>

#include "server/http/HttpMessage.h"

namespace tangle::server {

template <class Fields>
using BeastRequestOf = boost::beast::http::request<boost::beast::http::string_body, Fields>;
using BeastRequest = BeastRequestOf<boost::beast::http::fields>;

inline std::string_view View(boost::beast::string_view text) {
    return {text.data(), text.size()};
}

// Fills `request` (whose strings and header list keep their room from an earlier request) from
// the parsed one; its headers view `raw`, which must outlive their use. False when the request
// target has a malformed percent escape.
template <class Fields> bool FromBeast(const BeastRequestOf<Fields>& raw, HttpRequest& request) {
    request.method.assign(View(raw.method_string()));
    if (!ParseTarget(View(raw.target()), request.path, request.query)) return false;
    request.headers.Clear();
    for (const auto& field : raw)
        request.headers.Add(View(field.name_string()), View(field.value()));
    request.body.assign(raw.body());
    return true;
}

} // namespace tangle::server
