/*
 * Runs a real server around each test and gives the test signed clients, tokens and the server's
 * log lines. The settings are filled in once and shared: clients sign with the same app secret,
 * and tokens are minted with the same keys, that the server was started with. One atomic `now`
 * drives the server, the request signatures and the token times, so moving it moves them together.
 * A client needs a running server for its port, and SignIn leaves the bearer token on the client
 * for later calls.
 */
#include "ServerFixture.h"

#include <chrono>

#include <wire/DevIdentityToken.h>

#include "server/domain/IsoTime.h"
#include "server/http/ServerLog.h"

namespace servertest {

using tangle::server::Server;

void ServerFixture::SetUp() {
    using namespace std::chrono;
    // Starts at the real time, then stands still until a test moves it.
    now->store(duration_cast<seconds>(system_clock::now().time_since_epoch()).count());
    settings.appId = "tangle-test-app";
    settings.appSecret = "test-app-secret";
    settings.identityKey = "test-identity-key";
    settings.storeKey = "test-store-key";
    settings.webClientId = "test-web-client.apps.example";
    settings.tokenLifetimeSeconds = 3600;
    settings.threads = 4;
    // Holds its own share of the counter, so the clock stays valid however long the server keeps
    // it.
    settings.clock = [clock = now] { return clock->load(); };
    // Set before the start to catch its lines too. It captures `this`, so TearDown has to remove
    // it.
    tangle::server::SetLogSink([this](const std::string& line) {
        std::lock_guard lock(logMutex_);
        log_.push_back(line);
    });
    std::string error;
    server = Server::Start(settings, Database(), &error);
    ASSERT_TRUE(server) << error;
}

// The server goes first, while the sink can still take its last lines. `server` is null here if
// the start failed.
void ServerFixture::TearDown() {
    if (server) server->Stop();
    server.reset();
    tangle::server::SetLogSink(nullptr);
}

std::unique_ptr<ApiClient> ServerFixture::NewClient() {
    auto client = std::make_unique<ApiClient>(server->Port());
    client->signing.appId = settings.appId;
    client->signing.appSecret = settings.appSecret;
    client->signing.clock = [clock = now] { return clock->load(); };
    return client;
}

std::string ServerFixture::MintIdToken(const std::string& subject, const std::string& nonce,
                                       int64_t lifetime, const std::string& key,
                                       const std::string& audience) {
    Bus::DevIdentityClaims claims;
    claims.aud = audience.empty() ? settings.webClientId : audience;
    claims.sub = subject;
    claims.name = "Player " + subject;
    claims.nonce = nonce;
    claims.iat = now->load();
    // A negative lifetime gives a token that has already expired.
    claims.exp = now->load() + lifetime;
    return Bus::DevIdentityToken::Mint(claims, key.empty() ? settings.identityKey : key);
}

std::string ServerFixture::SignIn(ApiClient& client, const std::string& subject) {
    // The same nonce goes into the token and the request.
    std::string nonce = "nonce-" + subject;
    auto answer =
        client.Post("/api/v1/auth/google", nlohmann::json{{"id_token", MintIdToken(subject, nonce)},
                                                          {"nonce", nonce},
                                                          {"display_name", nullptr},
                                                          {"accepted_terms", true}});
    EXPECT_EQ(answer.status, 200) << answer.body;
    client.bearer = answer.Data().value("token", "");
    return answer.Data().value("user_id", "");
}

std::string ServerFixture::CreateOrder(ApiClient& client, const std::string& productId) {
    auto answer = client.Post("/api/v1/recharge/create", nlohmann::json{{"product_id", productId}});
    EXPECT_EQ(answer.Code(), 0) << answer.body;
    return answer.Data().value("order_no", "");
}

std::string ServerFixture::PurchaseToken(const std::string& productId, const std::string& accountId,
                                         int state, const std::string& key) {
    // Shared by all tests in the process, so order ids don't repeat: the first call gives
    // GPA.test-1 and nonce n1.
    static std::atomic<int> serial{0};
    Bus::PurchasePayload payload;
    payload.product_id = productId;
    payload.order_id = "GPA.test-" + std::to_string(++serial);
    payload.obfuscated_account_id = accountId;
    payload.purchase_state = state;
    // Seconds to milliseconds.
    payload.purchase_time = now->load() * 1000;
    payload.nonce = "n" + std::to_string(serial.load());
    return Bus::PurchaseToken::Issue(payload, key.empty() ? settings.storeKey : key);
}

std::vector<std::string> ServerFixture::LogLines() {
    // Returns a copy made under the lock, so a test can read it while the server goes on logging.
    std::lock_guard lock(logMutex_);
    return log_;
}

} // namespace servertest

namespace servertest {

std::string ServerFixture::IsoTimeIn(int64_t seconds) {
    return tangle::server::IsoTime(now->load() + seconds);
}

} // namespace servertest
