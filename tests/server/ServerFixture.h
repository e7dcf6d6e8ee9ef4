// A game server started in-process for each test: a fresh database in a temporary folder,
// test secrets, the shipped products and legal documents, and a server clock the test can
// move. Helpers mint the tokens the desktop stand-ins would (ID tokens, purchase tokens)
// and sign a player in over HTTP.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <wire/PurchaseToken.h>

#include "ApiClient.h"
#include "TempDir.h"
#include "server/Server.h"

namespace servertest {

class ServerFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // Where the server keeps its data: a SQLite file in the test's folder unless a suite says.
    virtual tangle::server::DatabaseLocation Database() const { return dir / "server.db"; }

    // A client whose requests are signed with the test app's credentials and the server's
    // clock.
    std::unique_ptr<ApiClient> NewClient();
    std::string MintIdToken(const std::string& subject, const std::string& nonce,
                            int64_t lifetime = 600, const std::string& key = "",
                            const std::string& audience = "");
    // Signs in `subject` and sets the client's bearer token; returns the player id.
    std::string SignIn(ApiClient& client, const std::string& subject);
    std::string CreateOrder(ApiClient& client, const std::string& productId);
    std::string PurchaseToken(const std::string& productId, const std::string& accountId,
                              int state = Bus::PurchaseToken::Purchased,
                              const std::string& key = "");
    std::vector<std::string> LogLines();
    // The server's time plus `seconds`, as an ISO-8601 UTC time.
    std::string IsoTimeIn(int64_t seconds);

    TempDir temp;
    std::filesystem::path dir = temp.path;
    tangle::server::Settings settings;
    std::shared_ptr<std::atomic<int64_t>> now = std::make_shared<std::atomic<int64_t>>(0);
    std::unique_ptr<tangle::server::Server> server;

  private:
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

} // namespace servertest
