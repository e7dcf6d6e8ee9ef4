// The HTTP/1.1 core: a Beast listener on one address whose io_context runs on a few
// threads of its own. Each connection is one coroutine that reads a request, hands it to
// the handler and writes the answer, keeping the connection alive while the client asks.
// Requests above the limits are answered (413 for the body, 431 for the headers) and the
// connection is closed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http/HttpMessage.h"

namespace tangle::server {

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

struct HttpServerOptions {
    std::string address = "127.0.0.1";
    uint16_t port = 0; // 0: the system picks a free port
    int threads = 4;
    size_t bodyLimit = 256 * 1024;
    // The whole header block of a request (request line and every field line together).
    uint32_t headerLimit = 8 * 1024;
    int idleTimeoutSeconds = 30;
    // The answer for a request the core refuses itself (400 malformed target, 413 body or
    // 431 headers above the limits, 500 a handler that threw); plain text when empty.
    std::function<HttpResponse(int status, const std::string& message)> errorAnswer;
};

class HttpServer {
  public:
    // Binds and starts serving; nullptr and a message in *error when the address cannot be
    // bound.
    static std::unique_ptr<HttpServer> Start(const HttpServerOptions& options, HttpHandler handler,
                                             std::string* error);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    uint16_t Port() const;
    // Stops accepting, ends every connection and joins the threads; idempotent.
    void Stop();

  private:
    struct Impl;
    explicit HttpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace tangle::server
