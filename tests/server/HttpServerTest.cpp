// The HTTP core on its own, with a handler that echoes what it was given: keep-alive,
// 100-continue, the body limit, malformed targets, failing handlers and answers given later.
#include <gtest/gtest.h>

#include <utility>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "server/http/HttpServer.h"
#include "server/http/PendingAnswer.h"

namespace asio = boost::asio;
using tangle::server::HttpRequest;
using tangle::server::HttpResponse;

namespace {

// Each test gets its own server with this handler, two threads and a body limit it may choose. The
// handler captures nothing, so both threads can run it at once without a lock. A failed start is
// recorded with EXPECT, because ASSERT cannot be used in a function that returns a value.
std::unique_ptr<tangle::server::HttpServer> StartEcho(size_t bodyLimit = 1024) {
    tangle::server::HttpServerOptions options;
    options.bodyLimit = bodyLimit;
    options.threads = 2;

    std::string error;
    auto server = tangle::server::HttpServer::Start(
        options,
        [](const HttpRequest& r) {
            if (r.path == "/throw") throw std::runtime_error("handler failed");
            // The answer repeats what the server made of the request after decoding, so one text
            // search checks method, path, query, header and body together. The header is asked for
            // in lower case while the tests send X-Probe, which also checks that names match in
            // any case.
            return HttpResponse{200,
                                r.method + " " + r.path + " q=" + r.Query("q") +
                                    " h=" + std::string(r.Header("x-probe")) + " body=" + r.body,
                                "text/plain"};
        },
        &error);
    EXPECT_TRUE(server) << error;
    return server;
}

// A raw connection that writes bytes and reads one response (headers and body by length).
struct Raw {
    // Must stay above the socket, which is built from it and has to be destroyed before it.
    asio::io_context io;
    asio::ip::tcp::socket socket{io};
    // Kept between reads: read_until may take in more than the head it looks for, and those extra
    // bytes belong to the body or to the next response.
    asio::streambuf buffer;

    // This form of connect throws on failure, so a server that does not listen ends the test here.
    explicit Raw(uint16_t port) {
        socket.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    }
    void Send(const std::string& bytes) { asio::write(socket, asio::buffer(bytes)); }
    // Returns everything up to and including the blank line. It does not look for a body, which
    // makes it the right call for an interim 100 Continue.
    std::string ReadHead() {
        // The count n covers the bytes through the delimiter, while the buffer may hold more. That
        // is why only n bytes are copied and consumed.
        size_t n = asio::read_until(socket, buffer, "\r\n\r\n");
        std::string head(asio::buffers_begin(buffer.data()),
                         asio::buffers_begin(buffer.data()) + n);
        buffer.consume(n);
        return head;
    }
    std::string ReadResponse() {
        std::string head = ReadHead();
        size_t at = head.find("Content-Length: ");
        // 16 is the length of "Content-Length: ", and stoul stops at the carriage return after the
        // digits. A head without that header counts as an empty body.
        size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
        // Part or all of the body may have arrived with the head. Only the missing bytes are read,
        // and the check keeps the unsigned subtraction from wrapping when more than the body is
        // already there.
        if (buffer.size() < length)
            asio::read(socket, buffer, asio::transfer_exactly(length - buffer.size()));
        std::string body(asio::buffers_begin(buffer.data()),
                         asio::buffers_begin(buffer.data()) + length);
        // Takes out this body only, so a response that follows on the same connection stays
        // readable.
        buffer.consume(length);
        return head + body;
    }
};

} // namespace

TEST(HttpServer, KeepsTheConnectionAliveAndDecodesTargetAndHeaders) {
    auto server = StartEcho();
    Raw raw(server->Port());
    // All three requests use one connection. The counter travels in X-Probe and must come back, so
    // an answer that belongs to an earlier request would be noticed.
    for (int i = 0; i < 3; ++i) {
        // In the path %20 becomes a blank. In the query %2B becomes a plus and a bare plus becomes
        // a blank, so a%2Bb+c has to arrive as "a+b c".
        raw.Send("GET /p%20x?q=a%2Bb+c HTTP/1.1\r\nHost: t\r\nX-Probe: " + std::to_string(i) +
                 "\r\n\r\n");
        std::string answer = raw.ReadResponse();
        // rfind with position 0 can match only at the very start, so a result of 0 means the
        // answer begins with this text. The other status checks use the same form.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 OK", 0), 0u) << answer;
        EXPECT_NE(answer.find("GET /p x q=a+b c h=" + std::to_string(i) + " body="),
                  std::string::npos)
            << answer;
    }
}

TEST(HttpServer, AnswersExpectContinueBeforeTheBodyIsSent) {
    auto server = StartEcho();
    Raw raw(server->Port());
    // Only the head is sent, with five bytes announced. A server that waited for the body first
    // would leave both sides waiting at the next read.
    raw.Send("POST /save HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\nExpect: 100-continue\r\n\r\n");
    EXPECT_EQ(raw.ReadHead().rfind("HTTP/1.1 100 Continue", 0), 0u);
    raw.Send("hello");
    // The interim head has been consumed by now, so this reads the final response to the same
    // request.
    std::string answer = raw.ReadResponse();
    EXPECT_NE(answer.find("POST /save q= h= body=hello"), std::string::npos) << answer;
}

TEST(HttpServer, RefusesBodiesAboveTheLimitAndBadTargetsAndSurvivesAFailingHandler) {
    // With a limit of 16 the number must also appear in the refusal text, which shows that the
    // option is used and not a built-in value.
    auto server = StartEcho(16);
    {
        Raw raw(server->Port());
        raw.Send("POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 100000\r\n\r\n" +
                 std::string(100000, 'x'));
        std::string answer = raw.ReadResponse();
        EXPECT_EQ(answer.rfind("HTTP/1.1 413", 0), 0u) << answer;
        EXPECT_NE(answer.find("request body is larger than 16 bytes"), std::string::npos);
    }
    {
        Raw raw(server->Port());
        // A single header line of 20000 bytes, where the later test on header limits reaches its
        // total with many short lines.
        raw.Send("GET /x HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(20000, 'h') + "\r\n\r\n");
        EXPECT_EQ(raw.ReadResponse().rfind("HTTP/1.1 431", 0), 0u);
    }
    // One connection carries the next three requests, so the last answer proves that neither the
    // 400 nor the 500 ended it.
    Raw raw(server->Port());
    // An escape needs two hex digits, and %4 has one.
    raw.Send("GET /x?q=%4 HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(raw.ReadResponse().rfind("HTTP/1.1 400", 0), 0u);
    raw.Send("GET /throw HTTP/1.1\r\nHost: t\r\n\r\n");
    std::string failed = raw.ReadResponse();
    EXPECT_EQ(failed.rfind("HTTP/1.1 500", 0), 0u) << failed;
    // The exception text thrown by the handler must not reach the client, which gets only the
    // general message.
    EXPECT_EQ(failed.find("handler failed"), std::string::npos) << "internals stay inside";
    EXPECT_NE(failed.find("internal server error"), std::string::npos);
    raw.Send("GET /after HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_NE(raw.ReadResponse().find("GET /after"), std::string::npos);
}

// One limit for the whole header block, however it arrives and on whichever request of a
// connection; and HTTP/1.1 needs a Host.
TEST(HttpServer, TheHeaderBlockHasOneLimitOnEveryRequestOfAConnection) {
    auto server = StartEcho();
    // Every line is short, from 8 bytes for X-0 to 11 for X-9999, but together they make 108890
    // bytes. Only a limit on the sum can refuse them.
    std::string manyLines;
    for (int i = 0; i < 10000; ++i)
        manyLines += "X-" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* what;
        std::string before; // requests answered first on the same connection
        std::string headers;
        bool lineByLine;
        const char* status;
    } cases[] = {
        {"ten thousand lines at once", "", manyLines, false, "HTTP/1.1 431"},
        {"ten thousand lines one by one", "", manyLines, true, "HTTP/1.1 431"},
        {"after a kept-alive request", "GET /a HTTP/1.1\r\nHost: t\r\n\r\n", manyLines, true,
         "HTTP/1.1 431"},
        {"after a kept-alive request, at once", "GET /a HTTP/1.1\r\nHost: t\r\n\r\n", manyLines,
         false, "HTTP/1.1 431"},
        {"just under the limit", "", "X-Fill: " + std::string(7000, 'f') + "\r\n", false,
         "HTTP/1.1 200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Raw raw(server->Port());
        if (!c.before.empty()) {
            raw.Send(c.before);
            EXPECT_EQ(raw.ReadResponse().rfind("HTTP/1.1 200", 0), 0u);
        }
        // The headers already end in a line break, so the last one added here is the blank line
        // that closes the block. In the case under the limit the whole request is 7038 bytes.
        std::string request = "GET /b HTTP/1.1\r\nHost: t\r\n" + c.headers + "\r\n";
        // The server may refuse and close while the request is still being written. With an error
        // code the failed write does not throw, and the test goes on to read the answer.
        boost::system::error_code ec;
        if (c.lineByLine) {
            for (size_t at = 0; at < request.size() && !ec;) {
                // The 2 takes in the line break itself. The request ends with one, so the search
                // succeeds for every piece, and the last piece is the bare blank line.
                size_t end = request.find("\r\n", at) + 2;
                asio::write(raw.socket, asio::buffer(request.data() + at, end - at), ec);
                at = end;
            }
        } else {
            asio::write(raw.socket, asio::buffer(request), ec);
        }
        std::string answer = raw.ReadResponse();
        EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer.substr(0, 80);
    }
    Raw raw(server->Port());
    raw.Send("GET /c HTTP/1.1\r\nX-Probe: 1\r\n\r\n");
    EXPECT_EQ(raw.ReadResponse().rfind("HTTP/1.1 400", 0), 0u) << "HTTP/1.1 without Host";
    Raw old(server->Port());
    // The status line of the answer must carry the version of the request, 1.0 here.
    old.Send("GET /c HTTP/1.0\r\n\r\n");
    EXPECT_EQ(old.ReadResponse().rfind("HTTP/1.0 200", 0), 0u) << "HTTP/1.0 needs none";
}

TEST(HttpServer, StopEndsOpenConnectionsAndIsIdempotent) {
    auto server = StartEcho();
    // Connected but silent: no request is ever sent, so Stop has to end a connection that is
    // waiting for its first bytes.
    Raw idle(server->Port());
    server->Stop();
    server->Stop();
    boost::system::error_code ec;
    char byte;
    // Blocks until bytes arrive or the connection ends. Nothing was asked for, so the end is the
    // expected outcome and shows up as an error code.
    idle.socket.read_some(asio::buffer(&byte, 1), ec);
    EXPECT_TRUE(ec) << "the idle connection was closed";
}

TEST(HttpServer, APendingAnswerHoldsItsConnectionButNotTheThreadItCameIn) {
    tangle::server::HttpServerOptions options;
    options.threads = 1; // a handler that held its thread would hold the whole server
    // Guards the list below, which the handler fills on the server's thread and the test reads on
    // its own. These objects are declared before the server so that they outlive it, since the
    // handler refers to them.
    std::mutex mutex;
    std::condition_variable handled;
    std::vector<std::shared_ptr<tangle::server::PendingAnswer>> waiting;
    std::string error;
    auto server = tangle::server::HttpServer::Start(
        options,
        [&](const HttpRequest& r) {
            HttpResponse answer{200, "at once " + r.path, "text/plain"};
            if (r.path != "/later") return answer;
            // With pending set, the connection waits for Give. The text already in this answer is
            // not what the client receives, as the check further down shows.
            answer.pending = std::make_shared<tangle::server::PendingAnswer>();
            std::lock_guard lock(mutex);
            waiting.push_back(answer.pending);
            handled.notify_all();
            return answer;
        },
        &error);
    ASSERT_TRUE(server) << error;
    Raw later(server->Port());
    later.Send("GET /later HTTP/1.1\r\nHost: t\r\n\r\n");
    std::shared_ptr<tangle::server::PendingAnswer> pending;
    {
        std::unique_lock lock(mutex);
        // The condition also covers a handler that ran before this wait began, when the
        // notification would have been missed.
        handled.wait(lock, [&] { return !waiting.empty(); });
        pending = waiting.front();
    }
    // The first connection is still unanswered. Three answers here mean that the only server
    // thread is free again.
    Raw other(server->Port());
    for (int i = 0; i < 3; ++i) {
        other.Send("GET /now HTTP/1.1\r\nHost: t\r\n\r\n");
        EXPECT_NE(other.ReadResponse().find("at once /now"), std::string::npos);
    }
    // Gives the answer from a thread that is not the server's. The pointer is captured by copy,
    // and join makes sure that Give has returned before the response is read.
    std::thread([pending] {
        pending->Give(HttpResponse{201, "given later", "text/plain"});
    }).join();
    std::string answer = later.ReadResponse();
    EXPECT_EQ(answer.rfind("HTTP/1.1 201", 0), 0u) << answer;
    EXPECT_NE(answer.find("given later"), std::string::npos) << "not the handler's own answer";
    later.Send("GET /now HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_NE(later.ReadResponse().find("at once /now"), std::string::npos)
        << "the connection goes on after its pending answer";
}

TEST(HttpServer, AnAnswerLargerThanTheSocketTakesAtOnceArrivesWholeAndTheConnectionGoesOn) {
    tangle::server::HttpServerOptions options;
    options.threads = 1;
    std::string large(8 * 1024 * 1024, 'x');
    // Offset 0 gets 'a', 4096 gets 'b' and so on, with 'a' again at 106496. The bytes between stay
    // 'x'.
    for (size_t i = 0; i < large.size(); i += 4096)
        large[i] = static_cast<char>('a' + (i / 4096) % 26); // a pattern a lost piece would break
    std::string error;
    auto server = tangle::server::HttpServer::Start(
        options,
        [&](const HttpRequest& r) {
            // The large text is shared by reference and only read, so the handler needs no lock.
            return HttpResponse{200, r.path == "/large" ? large : "small", "text/plain"};
        },
        &error);
    ASSERT_TRUE(server) << error;
    Raw raw(server->Port());
    // Both asked before either is read: the first answer fills the socket and waits for the
    // reader, the second follows it.
    raw.Send("GET /large HTTP/1.1\r\nHost: t\r\n\r\nGET /small HTTP/1.1\r\nHost: t\r\n\r\n");
    std::string first = raw.ReadResponse();
    // ASSERT is needed because the next line subtracts these sizes. With a shorter answer the
    // unsigned result would wrap and substr would throw.
    ASSERT_GE(first.size(), large.size());
    EXPECT_EQ(first.substr(first.size() - large.size()), large);
    // Reads correctly only if the first response was exactly as long as its Content-Length says.
    std::string second = raw.ReadResponse();
    EXPECT_EQ(second.substr(second.size() - 5), "small");
}
