// The server's view of one HTTP exchange: a parsed request (path, decoded query, headers
// looked up without regard to case, body) and the answer a handler returns. Keeps Beast
// types out of the endpoint code.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tangle::server {

// One header line of a request as the parser read it.
struct HeaderField {
    std::string_view name;
    std::string_view value;
};

// A request's header lines, looked up without regard to case (the first of a repeated name
// wins). They view the connection's parsed request, so they are valid while its handler runs;
// their list keeps its room from one request of a connection to the next, so that a request
// costs no allocation per header.
class HeaderFields {
  public:
    void Clear() { fields_.clear(); }
    void Add(std::string_view name, std::string_view value) { fields_.push_back({name, value}); }
    // The value of the first line named `name`, or "" when there is none.
    std::string_view Find(std::string_view name) const;
    std::vector<HeaderField>::const_iterator begin() const { return fields_.begin(); }
    std::vector<HeaderField>::const_iterator end() const { return fields_.end(); }
    size_t size() const { return fields_.size(); }

  private:
    std::vector<HeaderField> fields_;
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::map<std::string, std::string> query;
    HeaderFields headers;
    std::string body;

    // The header's value, or "" when it is absent.
    std::string_view Header(std::string_view name) const { return headers.Find(name); }
    // The query parameter's decoded value, or "" when it is absent.
    std::string Query(const std::string& name) const;
};

class PendingAnswer;

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Further header lines, sent as given (the core sets Server, Content-Type and the length);
    // a name may repeat (Set-Cookie).
    std::vector<std::pair<std::string, std::string>> headers;
    // When set, the answer is not this one but what the pending answer is given later
    // (PendingAnswer.h).
    std::shared_ptr<PendingAnswer> pending;
};

// Splits "/path?a=1&b=x%20y" into the path and its decoded parameters; false when a
// percent escape is malformed.
bool ParseTarget(std::string_view target, std::string& path,
                 std::map<std::string, std::string>& query);

// Decodes %XX escapes (and "+" as a space, as forms do); false on a malformed escape.
bool PercentDecode(std::string_view text, std::string& out);

} // namespace tangle::server
