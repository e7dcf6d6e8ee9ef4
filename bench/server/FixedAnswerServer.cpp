// The yardstick of the server comparison: the least a Beast server on Asio does for each
// request (read it, answer one fixed JSON body, keep the connection), on the same kind of
// io_context run by N threads that tangle-server uses. Whatever tangle-server does on top of
// this (routing, signatures, tokens, the database) is what the ratio of the two measures.
// Usage: tangle-bench-fixed-server THREADS; prints its port on the first line and serves on
// 127.0.0.1 until it is killed.
#include <utility> // Boost 1.74's coroutine support needs it first under GCC 12.

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

namespace {

// The size and shape of tangle-server's answer to a load, with a token for the sign-in.
constexpr const char* kBody =
    R"({"code":0,"message":"success","data":{"token":"fixed-answer-token","value":"{}",)"
    R"("updated_at":0}})";

asio::awaitable<void> Serve(tcp::socket socket) {
    beast::error_code ec;
    socket.set_option(tcp::no_delay(true), ec);
    beast::tcp_stream stream(std::move(socket));
    beast::flat_buffer buffer;
    for (;;) {
        http::request<http::string_body> request;
        co_await http::async_read(stream, buffer, request,
                                  asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
        http::response<http::string_body> answer{http::status::ok, request.version()};
        answer.set(http::field::content_type, "application/json");
        answer.keep_alive(request.keep_alive());
        answer.body() = kBody;
        answer.prepare_payload();
        co_await http::async_write(stream, answer, asio::redirect_error(asio::use_awaitable, ec));
        if (ec || !request.keep_alive()) break;
    }
    stream.socket().shutdown(tcp::socket::shutdown_send, ec);
}

asio::awaitable<void> Accept(tcp::acceptor& acceptor) {
    for (;;) {
        beast::error_code ec;
        tcp::socket socket =
            co_await acceptor.async_accept(asio::redirect_error(asio::use_awaitable, ec));
        if (ec) continue;
        asio::co_spawn(acceptor.get_executor(), Serve(std::move(socket)), asio::detached);
    }
}

} // namespace

int main(int argc, char** argv) {
    int threads = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 64) : 1;
    asio::io_context io;
    tcp::acceptor acceptor(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::cout << acceptor.local_endpoint().port() << std::endl;
    asio::co_spawn(io, Accept(acceptor), asio::detached);
    std::vector<std::thread> pool;
    for (int i = 1; i < threads; ++i)
        pool.emplace_back([&io] { io.run(); });
    io.run();
    for (auto& t : pool)
        t.join();
}
