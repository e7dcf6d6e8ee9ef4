// A small blocking HTTP client for the server tests: one keep-alive connection to
// 127.0.0.1, requests signed the way the game client signs them (app id, timestamp, MD5
// signature), optional bearer token, answers parsed as JSON envelopes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace servertest {

struct ApiAnswer {
    int status = 0;
    std::string body;
    nlohmann::ordered_json json; // discarded when the body is not JSON; keys in sent order
    std::map<std::string, std::string> headers; // names in lower case
    std::vector<std::string> setCookies;        // every Set-Cookie line, in order

    // The header's value ("" when absent), the name in any case.
    std::string Header(std::string name) const {
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }

    int Code() const { return json.is_object() ? json.value("code", -1) : -1; }
    std::string Message() const {
        return json.is_object() && json["message"].is_string() ? json["message"].get<std::string>()
                                                               : "";
    }
    const nlohmann::ordered_json& Data() const { return json["data"]; }
};

struct Signing {
    std::string appId;
    std::string appSecret;
    std::function<int64_t()> clock; // Unix seconds for X-Timestamp; empty: the real time
};

class ApiClient {
  public:
    explicit ApiClient(uint16_t port);
    ~ApiClient();

    Signing signing;
    std::string bearer; // sent as "Authorization: Bearer …" when not empty

    ApiAnswer Post(const std::string& path, const std::string& body);
    ApiAnswer Post(const std::string& path, const nlohmann::json& body) {
        return Post(path, body.dump());
    }
    ApiAnswer Get(const std::string& pathAndQuery);
    // Full control: headers as given, nothing added.
    ApiAnswer Raw(const std::string& method, const std::string& target, const std::string& body,
                  const std::map<std::string, std::string>& headers);
    std::map<std::string, std::string> SignedHeaders() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The object's keys in the order they were sent.
std::vector<std::string> Keys(const nlohmann::ordered_json& object);

// Percent-encodes every byte outside the unreserved set.
std::string Escape(const std::string& text);

} // namespace servertest
