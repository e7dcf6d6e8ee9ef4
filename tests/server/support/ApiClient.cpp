#include "ApiClient.h"

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <openssl/evp.h>

namespace servertest {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

struct ApiClient::Impl {
    uint16_t port;
    asio::io_context io;
    std::unique_ptr<beast::tcp_stream> stream;

    void Connect() {
        stream = std::make_unique<beast::tcp_stream>(io);
        stream->connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
        stream->socket().set_option(asio::ip::tcp::no_delay(true));
    }
};

static std::string Md5Hex(const std::string& text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_md5(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned i = 0; i < size; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    if (!object.is_object()) return keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

std::string Escape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out.push_back(static_cast<char>(c));
        } else {
            out += '%';
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

ApiClient::ApiClient(uint16_t port) : impl_(std::make_unique<Impl>()) {
    impl_->port = port;
    impl_->Connect();
}

ApiClient::~ApiClient() = default;

std::map<std::string, std::string> ApiClient::SignedHeaders() const {
    using namespace std::chrono;
    int64_t ts = signing.clock
                     ? signing.clock()
                     : duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
    std::string timestamp = std::to_string(ts);
    std::map<std::string, std::string> headers{
        {"X-App-Id", signing.appId},
        {"X-Timestamp", timestamp},
        {"X-Sign", Md5Hex(signing.appId + timestamp + signing.appSecret)}};
    if (!bearer.empty()) headers["Authorization"] = "Bearer " + bearer;
    return headers;
}

ApiAnswer ApiClient::Post(const std::string& path, const std::string& body) {
    auto headers = SignedHeaders();
    headers["Content-Type"] = "application/json";
    return Raw("POST", path, body, headers);
}

ApiAnswer ApiClient::Get(const std::string& pathAndQuery) {
    return Raw("GET", pathAndQuery, "", SignedHeaders());
}

ApiAnswer ApiClient::Raw(const std::string& method, const std::string& target,
                         const std::string& body,
                         const std::map<std::string, std::string>& headers) {
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    req.set(http::field::host, "127.0.0.1");
    for (const auto& [name, value] : headers)
        req.set(name, value);
    req.body() = body;
    req.prepare_payload();
    beast::error_code ec;
    http::write(*impl_->stream, req, ec);
    if (ec) { // the server closed the kept-alive connection before this request: once more
        impl_->Connect();
        ec = {};
        http::write(*impl_->stream, req, ec);
    }
    http::response<http::string_body> res;
    beast::flat_buffer buffer;
    if (!ec) http::read(*impl_->stream, buffer, res, ec);
    if (ec) {
        impl_->Connect();
        return ApiAnswer{};
    }
    ApiAnswer answer{static_cast<int>(res.result_int()), res.body(),
                     nlohmann::ordered_json::parse(res.body(), nullptr, false)};
    for (const auto& field : res) {
        std::string name(field.name_string());
        for (char& c : name)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (name == "set-cookie") answer.setCookies.emplace_back(field.value());
        answer.headers[name] = std::string(field.value());
    }
    if (!res.keep_alive()) impl_->Connect();
    return answer;
}

} // namespace servertest
