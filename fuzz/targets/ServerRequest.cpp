// The server's request handling on any bytes: one raw HTTP request, parsed as the HTTP core
// parses it (same body limit), then the signature and bearer checks and the endpoint, against
// a real store in a scratch folder. The server's clock stands still and the secrets are fixed,
// so the seeds carry a valid signature and a player's token and the fuzzer reaches the
// endpoints. Every answer must be a JSON envelope with a numeric code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/parser.hpp>
#include <nlohmann/json.hpp>

#include "FuzzSupport.h"
#include "server/GameService.h"
#include "server/api/RequestGuard.h"
#include "server/http/BeastRequest.h"
#include "server/http/HttpServer.h"
#include "server/http/PendingAnswer.h"
#include "server/http/ServerLog.h"

namespace {

using namespace tangle::server;

// The seeds in fuzz/corpus/server are written for these.
constexpr int64_t kNow = 1767225600; // 2026-01-01T00:00:00Z
constexpr const char* kPlayerToken = "tgl_fuzz-player-token";

// The service the seeds were written for: a player with a bearer token and one gift code.
tangle::server::GameService& Service() {
    static std::unique_ptr<GameService> service = [] {
        SetLogSink([](const std::string&) {});
        Settings settings;
        settings.appId = "fuzz-app";
        settings.appSecret = "fuzz-app-secret";
        settings.identityKey = "fuzz-identity-key";
        settings.storeKey = "fuzz-store-key";
        settings.webClientId = "fuzz.apps.example";
        settings.clock = [] { return kNow; };
        std::string error;
        auto opened = GameService::Open(settings, fuzz::ScratchDir() / "server.db", &error);
        if (!opened) {
            fprintf(stderr, "fuzz server: %s\n", error.c_str());
            abort();
        }
        Store& store = opened->Database();
        bool isNew = false;
        PlayerRecord player = store.SignIn("fuzz-subject", "Fuzz", true, kNow, &isNew);
        store.AddToken(HashBearerToken(kPlayerToken), player.id, kNow + 3600, kNow);
        store.AddCode(CodeRecord{"FUZZGIFT", R"({"coins":5})", 0, 0, 0, kNow});
        return opened;
    }();
    return *service;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    namespace http = boost::beast::http;
    http::request_parser<http::string_body> parser;
    parser.body_limit(HttpServerOptions{}.bodyLimit); // the HTTP core's default
    parser.eager(true);
    boost::beast::error_code ec;
    parser.put(boost::asio::buffer(data, size), ec);
    if (!ec && !parser.is_done()) parser.put_eof(ec);
    if (ec || !parser.is_done()) return 0; // the HTTP core closes such a connection
    HttpRequest request;
    if (!FromBeast(parser.get(), request)) return 0; // answered 400 by the core
    HttpResponse answer = Service().Api().Handle(request);
    if (answer.pending) answer = answer.pending->Wait(); // a save's answer waits for its commit
    auto envelope = nlohmann::json::parse(answer.body, nullptr, false);
    if (!envelope.is_object() || !envelope["code"].is_number_integer()) {
        fprintf(stderr, "answer is not an envelope: %d %s\n", answer.status, answer.body.c_str());
        abort();
    }
    return 0;
}
