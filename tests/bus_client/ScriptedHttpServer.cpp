/*
 * Runs a scripted HTTP listener on a background thread for tests. The constructor binds the socket
 * and queues the accept loop, then starts the thread that drives all the coroutines. Each
 * connection gets its own coroutine, which reads a request, passes it through Answer to be
 * recorded and scripted, and turns the reply into a response, an endless stream, silence or a
 * closed socket. Test threads share the script and the request list with it under one mutex, and
 * the count of closed connections as an atomic. Destruction stops the loop and joins the thread
 * before the members go.
 */
#include "ScriptedHttpServer.h"

#include <utility> // before the Asio coroutine header (GCC 12)

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cstdio>
#include <strings.h>

namespace testing_http {

namespace asio = boost::asio;
namespace http = boost::beast::http;
using tcp = asio::ip::tcp;

// Header names are compared without regard to case, as HTTP requires, and the first of several
// equal names wins. A header sent with an empty value also gives "", so use HasHeader to tell it
// from a missing one.
std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return value;
    return "";
}

bool RecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& entry : headers)
        if (strcasecmp(entry.first.c_str(), name.c_str()) == 0) return true;
    return false;
}

// The acceptor is built on io, so io must be declared first; it is then also destroyed last.
struct ScriptedHttpServer::Impl {
    asio::io_context io;
    tcp::acceptor acceptor{io};
};

namespace {

// There is no normal return: the loop ends when a write throws because the client has gone. The
// references stay valid because Serve awaits this coroutine and keeps the socket and the reply in
// its own frame meanwhile.
asio::awaitable<void> WriteEndlessChunks(tcp::socket& socket, const ScriptedReply& reply) {
    std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                       "\r\nTransfer-Encoding: chunked\r\n\r\n";
    co_await asio::async_write(socket, asio::buffer(head), asio::use_awaitable);
    char size[32];
    // A chunk is its length in hex, CRLF, the data, CRLF; 26 bytes of body give the size line
    // "1a". The body must not be empty, since a chunk of size 0 marks the end of a chunked
    // message.
    std::snprintf(size, sizeof size, "%zx\r\n", reply.body.size());
    std::string chunk = size + reply.body + "\r\n";
    asio::steady_timer timer(socket.get_executor());
    for (;;) {
        co_await asio::async_write(socket, asio::buffer(chunk), asio::use_awaitable);
        if (reply.chunkDelayMs > 0) {
            timer.expires_after(std::chrono::milliseconds(reply.chunkDelayMs));
            co_await timer.async_wait(asio::use_awaitable);
        }
    }
}

// The socket and the answer function are taken by value because this coroutine outlives the loop
// turn in Accept that started it.
asio::awaitable<void> Serve(tcp::socket socket, ScriptedHttpServer* server,
                            std::function<ScriptedReply(const RecordedRequest&)> answer,
                            std::atomic<int>* closed) {
    // Lives outside the loop because a read may bring in bytes of the next request on the same
    // connection; a new buffer for each request would lose them.
    boost::beast::flat_buffer buffer;
    try {
        for (;;) {
            http::request<http::string_body> request;
            co_await http::async_read(socket, buffer, request, asio::use_awaitable);
            RecordedRequest recorded;
            recorded.method = std::string(request.method_string());
            recorded.target = std::string(request.target());
            for (const auto& field : request)
                recorded.headers.emplace_back(std::string(field.name_string()),
                                              std::string(field.value()));
            recorded.body = request.body();
            // The script runs here on the server's only thread, so one that blocks holds up the
            // other connections too.
            ScriptedReply reply = answer(recorded);
            if (reply.drop) break; // the socket closes as Serve ends
            if (reply.endless) co_await WriteEndlessChunks(socket, reply);
            if (reply.hang) {
                // Never answer; keep reading so the client's closing is noticed.
                char sink[256];
                for (;;)
                    co_await socket.async_read_some(asio::buffer(sink), asio::use_awaitable);
            }
            http::response<http::string_body> response{static_cast<http::status>(reply.status),
                                                       request.version()};
            if (!reply.contentType.empty())
                response.set(http::field::content_type, reply.contentType);
            response.body() = reply.body;
            response.keep_alive(request.keep_alive());
            // Sets the Content-Length from the body, so it has to come after the body is assigned.
            response.prepare_payload();
            co_await http::async_write(socket, response, asio::use_awaitable);
            if (!request.keep_alive()) break;
        }
    } catch (const std::exception&) {
        // The client went away (or the server is stopping).
    }
    // Reached on each way out of the loop: the client leaving, a dropped reply, or a request that
    // did not ask to keep the connection.
    closed->fetch_add(1);
    (void)server;
}

// Connections are spawned detached so that the next accept starts at once; a reply that hangs
// would otherwise block later clients.
asio::awaitable<void> Accept(tcp::acceptor& acceptor, ScriptedHttpServer* server,
                             std::function<ScriptedReply(const RecordedRequest&)> answer,
                             std::atomic<int>* closed) {
    for (;;) {
        tcp::socket socket = co_await acceptor.async_accept(asio::use_awaitable);
        asio::co_spawn(acceptor.get_executor(), Serve(std::move(socket), server, answer, closed),
                       asio::detached);
    }
}

} // namespace

// Port 0 lets the system choose, so the real number can be read only after bind. It is stored
// before the thread starts.
ScriptedHttpServer::ScriptedHttpServer() : impl_(std::make_unique<Impl>()) {
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    impl_->acceptor.open(endpoint.protocol());
    impl_->acceptor.set_option(tcp::acceptor::reuse_address(true));
    impl_->acceptor.bind(endpoint);
    impl_->acceptor.listen();
    port_ = impl_->acceptor.local_endpoint().port();
    asio::co_spawn(impl_->io,
                   Accept(
                       impl_->acceptor, this,
                       [this](const RecordedRequest& r) { return Answer(r); }, &closed_),
                   [](std::exception_ptr) {});
    // Started last, with the accept loop already queued: run() returns as soon as it has no work,
    // and the server would then never answer.
    thread_ = std::thread([this] { impl_->io.run(); });
}

// Stopping is what ends run() while connections are still hanging or streaming. The join must
// follow before the members go, since the thread uses the mutex, the script and the request list.
ScriptedHttpServer::~ScriptedHttpServer() {
    impl_->io.stop();
    thread_.join();
}

void ScriptedHttpServer::SetScript(Script script) {
    std::lock_guard lock(mutex_);
    script_ = std::move(script);
}

void ScriptedHttpServer::Reply(ScriptedReply reply) {
    SetScript([reply](const RecordedRequest&) { return reply; });
}

// The request is recorded before the script runs, so a script sees itself counted in
// RequestCount(). The script is copied and called outside the lock; called under it, a script that
// used Requests() or SetScript() would deadlock.
ScriptedReply ScriptedHttpServer::Answer(const RecordedRequest& request) {
    Script script;
    {
        std::lock_guard lock(mutex_);
        requests_.push_back(request);
        script = script_;
    }
    return script ? script(request) : ScriptedReply::Json(R"({"code":0})");
}

std::vector<RecordedRequest> ScriptedHttpServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t ScriptedHttpServer::RequestCount() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

} // namespace testing_http
