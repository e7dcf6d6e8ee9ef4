// The whole server against clients that misbehave at the connection level: garbage bytes,
// oversized and malformed requests, many slow clients and thousands of idle ones. After each,
// a well-behaved client is still answered. (Whether it is answered, not how fast: speed is
// measured in bench/.)
#include <sys/resource.h>

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/write.hpp>
#include <list>

#include "ServerFixture.h"

namespace asio = boost::asio;
using servertest::ServerFixture;

namespace {

class ServerResilience : public ServerFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        client = NewClient();
        SignIn(*client, "alice");
    }
    // A signed, authorised save and its load: the server still works.
    void ExpectServing(const std::string& after) {
        auto save = client->Post("/api/v1/gamedata/save",
                                 nlohmann::json{{"key", "probe"}, {"value", after}});
        ASSERT_EQ(save.status, 200) << "after " << after << ": " << save.body;
        EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=probe").Data()["value"], after);
    }
    asio::ip::tcp::endpoint Endpoint() const {
        return {asio::ip::make_address("127.0.0.1"), server->Port()};
    }
    // Everything the server sends until it closes the connection (or `limit` bytes).
    static std::string ReadToClose(asio::ip::tcp::socket& socket, size_t limit = 1 << 16) {
        std::string out;
        char chunk[4096];
        boost::system::error_code ec;
        while (!ec && out.size() < limit) {
            size_t n = socket.read_some(asio::buffer(chunk), ec);
            out.append(chunk, n);
        }
        return out;
    }

    asio::io_context io;
    std::unique_ptr<servertest::ApiClient> client;
};

// Enough descriptors for both ends of `connections` sockets in this process; false when the
// system does not allow that many.
bool AllowDescriptors(rlim_t connections) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    rlim_t wanted = 2 * connections + 256;
    if (limit.rlim_cur >= wanted) return true;
    if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < wanted) return false;
    limit.rlim_cur = wanted;
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

} // namespace

TEST_F(ServerResilience, GarbageAndMalformedRequestsEndOnlyTheirOwnConnection) {
    std::string garbage;
    for (int i = 0; i < 70000; ++i)
        garbage.push_back(static_cast<char>((i * 7919 + 13) % 256));
    struct Case {
        const char* what;
        std::string bytes;
        const char* answer; // the status line's start, or "" when the server just closes
    } cases[] = {
        {"binary garbage", garbage, ""},
        {"no HTTP at all", "hello\r\n\r\n", ""},
        {"NUL bytes in the request line", std::string("GET /\0 HTTP/1.1\r\n\r\n", 20), ""},
        {"a header line of 100 KB",
         "GET /health HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(100000, 'h') + "\r\n\r\n",
         "HTTP/1.1 431"},
        {"ten thousand headers",
         [] {
             std::string r = "GET /health HTTP/1.1\r\nHost: t\r\n";
             for (int i = 0; i < 10000; ++i)
                 r += "X-" + std::to_string(i) + ": v\r\n";
             return r + "\r\n";
         }(),
         "HTTP/1.1 431"},
        {"a content length beyond 64 bits",
         "POST /api/v1/redeem HTTP/1.1\r\nHost: t\r\nContent-Length: "
         "99999999999999999999999\r\n\r\n",
         ""},
        {"a declared body of 10 GB",
         "POST /api/v1/redeem HTTP/1.1\r\nHost: t\r\nContent-Length: 10000000000\r\n\r\n{",
         "HTTP/1.1 413"},
        {"a chunked body past the limit",
         [] {
             std::string r = "POST /api/v1/redeem HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: "
                             "chunked\r\n\r\n";
             for (int i = 0; i < 40; ++i)
                 r += "2000\r\n" + std::string(0x2000, 'x') + "\r\n";
             return r + "0\r\n\r\n";
         }(),
         "HTTP/1.1 413"},
        {"a malformed chunk size",
         "POST /api/v1/redeem HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", ""},
        {"a malformed target",
         "GET /api/v1/gamedata/load?key=%G1 HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 400"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asio::ip::tcp::socket socket(io);
        socket.connect(Endpoint());
        boost::system::error_code ec;
        asio::write(socket, asio::buffer(c.bytes), ec); // the server may close before the end
        std::string answer = ReadToClose(socket);
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer.substr(0, 80);
        EXPECT_EQ(answer.find(c.bytes.substr(0, 20)), std::string::npos) << "no echo";
        ExpectServing(c.what);
    }
}

TEST_F(ServerResilience, TwoHundredSlowClientsDoNotHoldUpTheOthers) {
    const std::string request = "POST /api/v1/gamedata/save HTTP/1.1\r\nHost: t\r\n";
    std::list<asio::ip::tcp::socket> slow;
    for (int i = 0; i < 200; ++i) {
        auto& socket = slow.emplace_back(io);
        socket.connect(Endpoint());
        // Half of a request's head, or a head with only the start of its body.
        asio::write(socket,
                    asio::buffer(i % 2 ? request : request + "Content-Length: 50\r\n\r\n{"));
    }
    ExpectServing("two hundred slow clients waiting");
    // A slow client that finishes is answered too (here: refused for its missing signature).
    auto& last = slow.front();
    asio::write(last, asio::buffer(std::string(49, ' ')));
    std::string answer = ReadToClose(last, 12);
    EXPECT_EQ(answer.rfind("HTTP/1.1 401", 0), 0u) << answer;
}

TEST_F(ServerResilience, FiveThousandIdleConnectionsDoNotStopTheServer) {
    constexpr int kIdle = 5000;
    if (!AllowDescriptors(kIdle)) GTEST_SKIP() << "the system allows too few open files";
    std::list<asio::ip::tcp::socket> idle;
    for (int i = 0; i < kIdle; ++i) {
        auto& socket = idle.emplace_back(io);
        socket.connect(Endpoint());
    }
    ExpectServing("five thousand idle connections");
    // An idle connection is a connection: it is served when it finally asks.
    auto& first = idle.front();
    asio::write(first, asio::buffer(std::string(
                           "GET /health HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n")));
    std::string answer = ReadToClose(first, 12);
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
}
