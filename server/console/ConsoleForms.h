// What the browser sends the console: form fields (application/x-www-form-urlencoded) and
// cookies.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace tangle::server {

// The form's fields, decoded; a malformed escape leaves its field out, a repeated name keeps
// the first value.
std::map<std::string, std::string> ParseForm(std::string_view body);

// The value of the cookie `name` in a Cookie header, or "".
std::string CookieValue(std::string_view header, std::string_view name);

} // namespace tangle::server
