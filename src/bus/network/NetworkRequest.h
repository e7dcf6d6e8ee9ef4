// The transport's records: a finished request (URL, method, body, headers in the order they
// were set, timeout, the largest answer it takes) and the outcome of one exchange.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Bus {

// Request headers as a map that keeps insertion order: setting a name again replaces its
// value in place.
class HeaderMap {
  public:
    void Set(const std::string& name, const std::string& value);
    const std::string* Find(const std::string& name) const; // names ignore case
    size_t size() const { return entries_.size(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

  private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct NetworkRequest {
    std::string Url;
    std::string Method;
    std::string Body;           // "" means no body
    int32_t TimeoutSeconds = 0; // whole exchange; 0 means none
    // A longer answer body ends the exchange as a failure: a hostile or broken server cannot
    // make the client hold more than this.
    size_t MaxAnswerBytes = DefaultMaxAnswerBytes;
    HeaderMap Headers;

    static constexpr size_t DefaultMaxAnswerBytes = 4 * 1024 * 1024;
};

struct NetworkResponse {
    bool Success = false;     // connected, answer arrived whole, status below 400
    int64_t StatusCode = 0;   // 0 when no whole answer arrived
    std::string Body;         // filled on failure as well (error pages, error envelopes)
    std::string ErrorMessage; // "" on success, never empty on failure
};

} // namespace Bus
