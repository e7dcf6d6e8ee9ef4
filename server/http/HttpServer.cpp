#include "server/http/HttpServer.h"

#include "server/http/BeastRequest.h"
#include "server/http/FieldArena.h"
#include "server/http/PendingAnswer.h"

// Boost 1.74's coroutine support needs <utility> first under GCC 12.
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace tangle::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using ArenaRequest = BeastRequestOf<http::basic_fields<FieldAllocator<char>>>;
using ArenaResponse = http::response<http::string_body, http::basic_fields<FieldAllocator<char>>>;

struct HttpServer::Impl {
    HttpServerOptions options;
    HttpHandler handler;
    // Owned by pointer so that Stop can destroy them, and with them every open connection.
    std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>();
    // Declared after io, which it is built on, so that it is also destroyed first when Start fails
    // and drops the Impl.
    std::unique_ptr<tcp::acceptor> acceptor = std::make_unique<tcp::acceptor>(*io);
    std::vector<std::thread> threads;
    uint16_t port = 0;
    bool stopped = false;

    // Connections waiting for a pending answer: Stop lets them be given before it ends the
    // event loop for good, since a pending answer resumes its connection there.
    std::mutex waitMutex;
    std::condition_variable waitEnded;
    int waiting = 0;

    asio::awaitable<void> Accept();
    asio::awaitable<void> Serve(tcp::socket socket);
    asio::awaitable<HttpResponse> AwaitAnswer(std::shared_ptr<PendingAnswer> pending);
    void EndWait() {
        std::lock_guard lock(waitMutex);
        if (--waiting == 0) waitEnded.notify_all();
    }
    HttpResponse Handle(const ArenaRequest& raw, HttpRequest& request);
    HttpResponse ErrorAnswer(int status, const std::string& message) const {
        return options.errorAnswer ? options.errorAnswer(status, message)
                                   : HttpResponse{status, message, "text/plain"};
    }
};

static ArenaResponse ToBeast(HttpResponse& answer, unsigned version, bool keepAlive,
                             FieldArena& arena) {
    ArenaResponse res{std::piecewise_construct, std::make_tuple(),
                      std::make_tuple(FieldAllocator<char>(arena))};
    res.result(static_cast<http::status>(answer.status));
    res.version(version);
    res.set(http::field::server, "tangle-server");
    res.set(http::field::content_type, answer.contentType);
    for (const auto& [name, value] : answer.headers)
        res.insert(name, value);
    res.keep_alive(keepAlive);
    res.body() = std::move(answer.body);
    res.prepare_payload();
    return res;
}

// Exceptions from the handler pass through here; Serve turns those derived from std::exception
// into a 500.
HttpResponse HttpServer::Impl::Handle(const ArenaRequest& raw, HttpRequest& request) {
    if (!FromBeast(raw, request)) return ErrorAnswer(400, "malformed request target");
    return handler(request);
}

// Suspends the connection, not its thread, until the answer is given; the thread that gives it
// hands the connection back to the event loop.
asio::awaitable<HttpResponse>
HttpServer::Impl::AwaitAnswer(std::shared_ptr<PendingAnswer> pending) {
    HttpResponse answer;
    {
        std::lock_guard lock(waitMutex);
        ++waiting;
    }
    co_await asio::async_initiate<decltype(asio::use_awaitable), void()>(
        [&](auto handler) {
            auto resume = std::make_shared<decltype(handler)>(std::move(handler));
            pending->WhenGiven([this, resume, &answer](HttpResponse given) {
                answer = std::move(given);
                auto executor = asio::get_associated_executor(*resume, io->get_executor());
                asio::post(executor, [resume]() mutable { std::move (*resume)(); });
                EndWait();
            });
        },
        asio::use_awaitable);
    co_return answer;
}

// Sends the answer at once when the socket takes it whole, as a small answer nearly always
// does: one send, without the asynchronous write's timer and hand-offs. What the socket does
// not take at once goes out asynchronously, under the idle timeout like every wait.
static asio::awaitable<void> WriteAnswer(beast::tcp_stream& stream, ArenaResponse& answer,
                                         std::chrono::seconds timeout, beast::error_code& ec) {
    http::serializer<false, http::string_body, http::basic_fields<FieldAllocator<char>>> out(
        answer);
    stream.socket().non_blocking(true, ec); // only what this function writes itself
    while (!ec && !out.is_done())
        http::write_some(stream.socket(), out, ec);
    if (ec != asio::error::would_block && ec != asio::error::try_again) co_return;
    ec = {};
    stream.expires_after(timeout);
    co_await http::async_write(stream, out, asio::redirect_error(asio::use_awaitable, ec));
}

static bool ExpectsContinue(const ArenaRequest& request) {
    return beast::iequals(request[http::field::expect], "100-continue");
}

// Reads and drops what the peer still sends (the rest of a refused body) for a moment, so
// that closing does not reset the connection before the peer has read the answer.
static asio::awaitable<void> DrainAndClose(beast::tcp_stream& stream) {
    beast::error_code ec;
    // Closing only the sending side tells the peer that the answer is complete while its remaining
    // bytes can still be read.
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    // Set once for the whole drain, not per read, so a peer that trickles bytes cannot prolong it.
    // The 16 MiB cap bounds a fast sender in the same way.
    stream.expires_after(std::chrono::seconds(2));
    std::vector<char> sink(64 * 1024);
    size_t drained = 0;
    while (!ec && drained < 16 * 1024 * 1024) {
        drained += co_await stream.async_read_some(asio::buffer(sink),
                                                   asio::redirect_error(asio::use_awaitable, ec));
    }
}

asio::awaitable<void> HttpServer::Impl::Serve(tcp::socket socket) {
    beast::error_code ec;
    socket.set_option(tcp::no_delay(true), ec); // answers are small; do not wait for more
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    // Kept for the connection's life, so that its requests reuse their room.
    FieldArena arena;
    HttpRequest request;
    for (;;) {
        arena.Reset(); // the last exchange's parser and answer are gone
        http::request_parser<http::string_body, FieldAllocator<char>> parser(
            std::piecewise_construct, std::make_tuple(),
            std::make_tuple(FieldAllocator<char>(arena)));
        parser.body_limit(options.bodyLimit);
        parser.header_limit(options.headerLimit);
        stream.expires_after(std::chrono::seconds(options.idleTimeoutSeconds));
        co_await http::async_read_header(stream, buffer, parser,
                                         asio::redirect_error(asio::use_awaitable, ec));
        if (!ec && ExpectsContinue(parser.get())) {
            // The client waits for this before it sends the body.
            http::response<http::empty_body> go{http::status::continue_, parser.get().version()};
            co_await http::async_write(stream, go, asio::redirect_error(asio::use_awaitable, ec));
        }
        if (!ec && !parser.is_done()) {
            co_await http::async_read(stream, buffer, parser,
                                      asio::redirect_error(asio::use_awaitable, ec));
        }
        if (ec == http::error::body_limit || ec == http::error::header_limit) {
            HttpResponse refusal =
                ec == http::error::header_limit
                    ? ErrorAnswer(431, "request headers are too large")
                    : ErrorAnswer(413, "request body is larger than " +
                                           std::to_string(options.bodyLimit) + " bytes");
            auto res = ToBeast(refusal, parser.get().version(), false, arena);
            co_await http::async_write(stream, res, asio::redirect_error(asio::use_awaitable, ec));
            co_await DrainAndClose(stream);
            co_return;
        }
        if (ec) break; // closed by the peer, timed out or unreadable
        const auto& raw = parser.get();
        bool keepAlive = raw.keep_alive();
        HttpResponse answer;
        try {
            // HTTP/1.1 makes Host mandatory; a request without one is malformed.
            if (raw.version() >= 11 && raw.find(http::field::host) == raw.end())
                answer = ErrorAnswer(400, "an HTTP/1.1 request needs a Host header");
            else
                answer = Handle(raw, request);
        } catch (const std::exception&) {
            answer = ErrorAnswer(500, "internal server error");
        }
        if (answer.pending) answer = co_await AwaitAnswer(std::move(answer.pending));
        auto res = ToBeast(answer, raw.version(), keepAlive, arena);
        co_await WriteAnswer(stream, res, std::chrono::seconds(options.idleTimeoutSeconds), ec);
        if (ec || !keepAlive) break;
    }
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> HttpServer::Impl::Accept() {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket =
            co_await acceptor->async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) {
            // A closed acceptor cannot recover, so the loop ends instead of retrying.
            if (!acceptor->is_open()) co_return;
            // A failed accept (for example too many open files) is not fatal, but it fails
            // again at once while the cause lasts: pause instead of spinning on it.
            asio::steady_timer pause(*io, std::chrono::milliseconds(50));
            co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
            continue;
        }
        // The socket moves into the coroutine's own frame, so the connection belongs to Serve and
        // closes when it ends. Nobody waits for it, and accepting goes on at once.
        asio::co_spawn(*io, Serve(std::move(socket)), asio::detached);
    }
}

std::unique_ptr<HttpServer> HttpServer::Start(const HttpServerOptions& options, HttpHandler handler,
                                              std::string* error) {
    auto impl = std::make_unique<Impl>();
    impl->options = options;
    impl->handler = std::move(handler);
    beast::error_code ec;
    auto address = asio::ip::make_address(options.address, ec);
    if (ec) {
        if (error) *error = "invalid listen address \"" + options.address + "\": " + ec.message();
        return nullptr;
    }
    tcp::endpoint endpoint(address, options.port);
    impl->acceptor->open(endpoint.protocol(), ec);
    // The option only helps if set before bind; it lets a restarted server take its port again
    // while old connections linger. Each step runs only if the previous one succeeded, so ec keeps
    // the first failure.
    if (!ec) impl->acceptor->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) impl->acceptor->bind(endpoint, ec);
    if (!ec) impl->acceptor->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        if (error) {
            *error = "cannot listen on " + options.address + ":" + std::to_string(options.port) +
                     ": " + ec.message();
        }
        return nullptr;
    }
    // Asked from the socket, since with options.port 0 the number is known only after the bind.
    impl->port = impl->acceptor->local_endpoint().port();
    // Queued before the threads start: run() returns at once when the context has no work, and the
    // threads would end immediately.
    asio::co_spawn(*impl->io, impl->Accept(), asio::detached);
    int threads = options.threads > 0 ? options.threads : 1;
    for (int i = 0; i < threads; ++i) {
        impl->threads.emplace_back([io = impl->io.get()] { io->run(); });
    }
    return std::unique_ptr<HttpServer>(new HttpServer(std::move(impl)));
}

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() {
    Stop();
}

uint16_t HttpServer::Port() const {
    return impl_->port;
}

void HttpServer::Stop() {
    if (impl_->stopped) return;
    impl_->stopped = true;
    impl_->io->stop();
    for (auto& thread : impl_->threads)
        thread.join();
    impl_->threads.clear();
    {
        // Their answers come from other threads and are posted to the stopped loop, which
        // destroys them with itself below.
        std::unique_lock lock(impl_->waitMutex);
        impl_->waitEnded.wait(lock, [&] { return impl_->waiting == 0; });
    }
    // With the loop stopped, destroying the context destroys every pending connection
    // coroutine and closes its socket.
    impl_->acceptor.reset();
    impl_->io.reset();
}

} // namespace tangle::server
