/*
 * Starts and stops the game server: the settings and listen address are checked first, then the
 * service, the optional web folder and the HTTP listener are opened in that order. Each request
 * goes through one handler, which sends it to the API or to the web files by its path. A failure
 * at any step returns null with a reason and drops what was already opened.
 */
#include "server/Server.h"

#include <boost/asio/ip/address.hpp>
#include <charconv>

#include "server/GameService.h"
#include "server/http/HttpServer.h"
#include "server/http/ServerLog.h"
#include "server/web/ClientSettings.h"
#include "server/web/WebFiles.h"

namespace tangle::server {

// Members are destroyed in reverse order, so the HTTP server goes before the service and web files
// its handler points into.
struct Server::Impl {
    std::unique_ptr<GameService> service;
    std::unique_ptr<WebFiles> web;
    std::unique_ptr<HttpServer> http;
};

// The API's own paths; with a web folder, every other path is one of its files.
static bool IsApiPath(const std::string& path) {
    return path == "/health" || path.rfind("/api/", 0) == 0;
}

// Splits at the last colon, so the colons inside an IPv6 address stay with the host. An empty host
// or port is refused, while port 0 passes. The host is written before the port is checked, so it
// may have changed even when this returns false.
bool ParseListenAddress(const std::string& listen, std::string& host, uint16_t& port) {
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') {
        host = host.substr(1, host.size() - 2); // "[::1]:8787"
    }
    const char* begin = listen.data() + colon + 1;
    const char* end = listen.data() + listen.size();
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // Trailing characters, as in "80x", leave ptr short of the end; numbers too big for unsigned
    // set ec, and 65536 fails the range check.
    if (ec != std::errc() || ptr != end || value > 65535) return false;
    port = static_cast<uint16_t>(value);
    return true;
}

bool IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    boost::system::error_code ec;
    auto address = boost::asio::ip::make_address(host, ec);
    return !ec && address.is_loopback();
}

std::unique_ptr<Server> Server::Start(const Settings& settings, const DatabaseLocation& db,
                                      std::string* error, const std::string& listen) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::unique_ptr<Server>();
    };
    if (std::string problem = settings.Problem(); !problem.empty()) return fail(problem);
    HttpServerOptions options;
    if (!ParseListenAddress(listen, options.address, options.port)) {
        return fail("listen address must be HOST:PORT, not \"" + listen + "\"");
    }
    // Decided before the database is opened or a port is bound, so a refused setup leaves nothing
    // behind.
    if (settings.identityVerifier == "development" && !IsLoopbackHost(options.address)) {
        if (!settings.insecureDevIdentity) {
            return fail("the development identity verifier serves only on loopback: its "
                        "identity key ships with every client, so anyone could sign in as any "
                        "player. Use \"identity_verifier\": \"production\", or "
                        "--insecure-dev-identity for a test setup");
        }
        LogLine("WARNING: development identity verifier on " + options.address +
                ": anyone with a client can sign in as any player (--insecure-dev-identity)");
    }
    auto impl = std::make_unique<Impl>();
    std::string why;
    impl->service = GameService::Open(settings, db, &why);
    if (!impl->service) return fail(why);
    options.threads = settings.ThreadsFor(db.kind);
    options.errorAnswer = [](int status, const std::string& message) {
        // Any status other than 400 and 500 is reported as too large.
        ErrorCode code = status == 400   ? ErrorCode::BadRequest
                         : status == 500 ? ErrorCode::Internal
                                         : ErrorCode::TooLarge;
        return ErrorEnvelope(ApiError(status, code, message));
    };
    if (!settings.webDir.empty()) {
        impl->web = WebFiles::Open(settings.webDir, &why);
        if (!impl->web) return fail(why);
        impl->web->AddGenerated(
            ClientSettingsPath,
            ClientSettings(settings, "", IsLoopbackHost(options.address)).dump(2) + "\n",
            "application/json");
    }
    // These plain pointers stay valid after impl moves into the Server, because the move leaves
    // the objects themselves in place. Without a web folder, web is null and every path goes to
    // the API.
    GameApi* api = &impl->service->Api();
    const WebFiles* web = impl->web.get();
    impl->http = HttpServer::Start(
        options,
        [api, web](const HttpRequest& request) {
            return web && !IsApiPath(request.path) ? web->Serve(request) : api->Handle(request);
        },
        &why);
    if (!impl->http) return fail(why);
    return std::unique_ptr<Server>(new Server(std::move(impl)));
}

Server::Server(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// This runs even after an explicit Stop, so both steps there must bear being repeated.
Server::~Server() {
    Stop();
}

uint16_t Server::Port() const {
    return impl_->http->Port();
}

GameService& Server::Service() {
    return *impl_->service;
}

void Server::SetPurchaseConsumer(std::shared_ptr<PurchaseConsumer> consumer) {
    impl_->service->Consumers().Set(std::move(consumer));
}

// The listener stops first, so that refusals from the last requests are already in the log when it
// is flushed.
void Server::Stop() {
    impl_->http->Stop();
    impl_->service->Refusals().FlushNow();
}

} // namespace tangle::server
