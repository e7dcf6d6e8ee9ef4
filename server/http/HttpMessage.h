// The server's view of one HTTP exchange: a parsed request (path, decoded query, headers
// looked up without regard to case, body) and the answer a handler returns. Keeps Beast
// types out of the endpoint code.
#pragma once

#include <map>
#include <string>

namespace tangle::server {

struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    std::map<std::string, std::string, CaseInsensitiveLess> headers;
    std::string body;

    // The header's value, or "" when it is absent.
    std::string Header(const std::string& name) const;
    // The query parameter's decoded value, or "" when it is absent.
    std::string Query(const std::string& name) const;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
};

// Splits "/path?a=1&b=x%20y" into the path and its decoded parameters; false when a
// percent escape is malformed.
bool ParseTarget(const std::string& target, std::string& path,
                 std::map<std::string, std::string>& query);

// Decodes %XX escapes (and "+" as a space, as forms do); false on a malformed escape.
bool PercentDecode(const std::string& text, std::string& out);

} // namespace tangle::server
