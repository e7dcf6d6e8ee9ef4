// Three tangle-server programs on one PostgreSQL database, clients spread over them: what
// one server stores or issues, the others see; what must happen once happens once overall.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <wire/DevIdentityToken.h>
#include <wire/PurchaseToken.h>

#include "ApiClient.h"
#include "ServerProcess.h"
#include "TestDatabase.h"
#include "server/store/OpenStore.h"

using servertest::ApiAnswer;
using servertest::ApiClient;
using servertest::Backend;
using servertest::ServerProcess;
using JsonObject = nlohmann::json; // not "Json": the server has a type of that name

namespace {

constexpr int kServers = 3;

int64_t Now() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

class ThreeServers : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!db.Unavailable().empty()) GTEST_SKIP() << db.Unavailable();
        std::ofstream(temp.path / "settings.json") << JsonObject{
            {"app_id", "scale-app"},           {"app_secret", "scale-secret"},
            {"identity_key", kIdentityKey},    {"store_key", kStoreKey},
            {"web_client_id", "scale-client"}, {"token_lifetime_seconds", 3600},
            {"database_connections", 4}}.dump();
        for (int i = 0; i < kServers; ++i) {
            servers.push_back(std::make_unique<ServerProcess>(
                std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", DatabaseUrl(),
                                         "--settings", (temp.path / "settings.json").string()},
                temp.path / ("server" + std::to_string(i) + ".log")));
            ASSERT_GT(servers.back()->Port(), 0) << servers.back()->Log();
        }
    }

    // Over TCP with the password in the URL, as a deployment might give it.
    std::string DatabaseUrl() const { return db.Cluster()->PasswordUrl(db.Name()); }

    std::unique_ptr<ApiClient> Client(int server) {
        auto client = std::make_unique<ApiClient>(servers[server % kServers]->Port());
        client->signing = {"scale-app", "scale-secret", nullptr};
        return client;
    }

    // Signs `subject` in through `client`'s server and keeps the bearer token; the player id.
    std::string SignIn(ApiClient& client, const std::string& subject) {
        Bus::DevIdentityClaims claims;
        claims.aud = "scale-client";
        claims.sub = subject;
        claims.iat = Now();
        claims.exp = Now() + 600;
        auto answer =
            client.Post("/api/v1/auth/google",
                        JsonObject{{"id_token", Bus::DevIdentityToken::Mint(claims, kIdentityKey)},
                                   {"nonce", nullptr},
                                   {"display_name", nullptr},
                                   {"accepted_terms", true}});
        EXPECT_EQ(answer.Code(), 0) << answer.body;
        client.bearer = answer.Data().value("token", "");
        return answer.Data().value("user_id", "");
    }

    std::string PurchaseToken(const std::string& productId, const std::string& orderNo) {
        Bus::PurchasePayload payload;
        payload.product_id = productId;
        payload.order_id = "GPA.scale-" + orderNo;
        payload.obfuscated_account_id = orderNo;
        payload.purchase_time = Now() * 1000;
        payload.nonce = orderNo;
        return Bus::PurchaseToken::Issue(payload, kStoreKey);
    }

    static ApiAnswer Submit(ApiClient& client, const std::string& orderNo,
                            const std::string& token) {
        return client.Post("/api/v1/recharge/submit", JsonObject{{"order_no", orderNo},
                                                                 {"product_id", "coins_pack_1"},
                                                                 {"purchase_token", token},
                                                                 {"order_id", nullptr}});
    }

    static constexpr const char* kIdentityKey = "scale-identity-key";
    static constexpr const char* kStoreKey = "scale-store-key";
    servertest::TempDir temp;
    servertest::TestDatabase db{Backend::Postgres};
    std::vector<std::unique_ptr<ServerProcess>> servers;
};

// Polls `done` until it holds; fails the test after a minute (a guard, not a timing rule).
bool WaitUntil(const std::function<bool()>& done, const std::string& what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "gave up waiting until " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

TEST_F(ThreeServers, ATokenFromOneIsAcceptedByTheOthersAndASaveReadsBackThroughAnother) {
    auto first = Client(0);
    std::string player = SignIn(*first, "traveller");
    auto save = first->Post("/api/v1/gamedata/save", JsonObject{{"key", "slot"}, {"value", "v1"}});
    ASSERT_EQ(save.Code(), 0) << save.body;
    for (int s = 1; s < kServers; ++s) {
        auto other = Client(s);
        other->bearer = first->bearer;
        auto loaded = other->Get("/api/v1/gamedata/load?key=slot");
        ASSERT_EQ(loaded.Code(), 0) << "server " << s << ": " << loaded.body;
        EXPECT_EQ(loaded.Data()["value"], "v1") << "server " << s;
    }
    auto last = Client(2);
    last->bearer = first->bearer;
    ASSERT_EQ(
        last->Post("/api/v1/gamedata/save", JsonObject{{"key", "slot"}, {"value", "v2"}}).Code(),
        0);
    EXPECT_EQ(first->Get("/api/v1/gamedata/load?key=slot").Data()["value"], "v2");
    auto elsewhere = Client(2);
    EXPECT_EQ(SignIn(*elsewhere, "traveller"), player) << "one player over all servers";
}

TEST_F(ThreeServers, APurchaseTokenIsGrantedOnceOverAllServers) {
    constexpr int kThreadsPerServer = 4;
    auto buyer = Client(0);
    SignIn(*buyer, "buyer");
    auto created =
        buyer->Post("/api/v1/recharge/create", JsonObject{{"product_id", "coins_pack_1"}});
    std::string orderNo = created.Data().value("order_no", "");
    ASSERT_FALSE(orderNo.empty()) << created.body;
    std::string token = PurchaseToken("coins_pack_1", orderNo);

    std::atomic<int> paid{0}, firstPurchase{0}, failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kServers * kThreadsPerServer; ++t) {
        threads.emplace_back([&, t] {
            auto client = Client(t);
            client->bearer = buyer->bearer;
            auto answer = Submit(*client, orderNo, token);
            if (answer.Code() != 0) {
                ++failed;
                return;
            }
            if (answer.Data().value("status", "") == "paid") ++paid;
            if (answer.Data().value("is_first_purchase", false)) ++firstPurchase;
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(paid.load(), kServers * kThreadsPerServer) << "every repeat reads as paid";
    EXPECT_EQ(firstPurchase.load(), 1) << "only one request granted";
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM grants"), "1");

    // The same token for another order of the same player, through another server.
    auto other = Client(1);
    other->bearer = buyer->bearer;
    auto second =
        other->Post("/api/v1/recharge/create", JsonObject{{"product_id", "coins_pack_1"}});
    auto reuse = Submit(*other, second.Data().value("order_no", ""), token);
    EXPECT_NE(reuse.Code(), 0) << reuse.body;
    EXPECT_EQ(db.Query("SELECT COUNT(*) FROM grants"), "1");
}

TEST_F(ThreeServers, AGiftCodeWithALimitIsRedeemedThatOftenOverAllServers) {
    constexpr int kLimit = 5, kPlayers = 30;
    {
        std::string error;
        auto store = tangle::server::OpenStore(db.Location(), 1, &error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(store->AddCode({"RUSH", R"({"coins":50})", kLimit, 0, 0, Now()}));
    }
    std::vector<std::unique_ptr<ApiClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(Client(i));
        SignIn(*players.back(), "rusher-" + std::to_string(i));
    }
    std::atomic<int> redeemed{0}, usedUp{0}, other{0};
    std::vector<std::thread> threads;
    for (auto& player : players) {
        threads.emplace_back([&, client = player.get()] {
            auto answer = client->Post("/api/v1/redeem", JsonObject{{"code", "rush"}});
            if (answer.Code() == 0) {
                ++redeemed;
            } else if (answer.Code() == 4004) {
                ++usedUp;
            } else {
                ++other;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(redeemed.load(), kLimit);
    EXPECT_EQ(usedUp.load(), kPlayers - kLimit);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(db.Query("SELECT uses FROM codes WHERE code = 'RUSH'"), std::to_string(kLimit));
}

// Saves keep coming through all three servers while the database crashes and comes back: while
// it is down every request gets a 503 error envelope, afterwards the servers serve again by
// themselves, and every save that was acknowledged reads back; no log line holds the password.
TEST_F(ThreeServers, ADatabaseRestartUnderLoadFailsCleanlyAndLosesNothingAcknowledged) {
    constexpr int kWorkers = 6, kAcksPerPhase = 5;
    enum Phase { Before, Down, Restarted, Done };
    std::atomic<int> phase{Before};
    struct Worker {
        std::unique_ptr<ApiClient> client;
        std::vector<std::pair<std::string, std::string>> acknowledged;
        std::atomic<int> acksBefore{0}, acksAfter{0}, unavailable{0};
        std::vector<std::string> unexpected;
    };
    std::vector<Worker> workers(kWorkers);
    for (int i = 0; i < kWorkers; ++i) {
        workers[i].client = Client(i);
        SignIn(*workers[i].client, "steady-" + std::to_string(i));
    }
    std::vector<std::thread> threads;
    for (int i = 0; i < kWorkers; ++i) {
        threads.emplace_back([&, i] {
            Worker& w = workers[i];
            for (int seq = 0; phase.load() != Done; ++seq) {
                int sentIn = phase.load();
                std::string key = 'w' + std::to_string(i) + "-" + std::to_string(seq);
                std::string value = "value " + std::to_string(seq);
                auto answer = w.client->Post("/api/v1/gamedata/save",
                                             JsonObject{{"key", key}, {"value", value}});
                if (answer.status == 200 && answer.Code() == 0) {
                    w.acknowledged.emplace_back(key, value);
                    if (sentIn == Before) ++w.acksBefore;
                    if (sentIn == Restarted) ++w.acksAfter;
                } else if (answer.status == 503 && answer.Code() == 1503 &&
                           !answer.Message().empty()) {
                    ++w.unavailable;
                } else {
                    w.unexpected.push_back(std::to_string(answer.status) + " " + answer.body);
                }
            }
        });
    }
    auto every = [&](auto counter, int atLeast) {
        return [&, counter, atLeast] {
            for (const Worker& w : workers)
                if ((w.*counter).load() < atLeast) return false;
            return true;
        };
    };
    std::string why;
    bool ran = WaitUntil(every(&Worker::acksBefore, kAcksPerPhase), "saves go through") &&
               db.Cluster()->Stop(&why);
    if (ran) phase = Down;
    ran = ran && WaitUntil(every(&Worker::unavailable, 3), "every client saw the outage") &&
          db.Cluster()->Restart(&why);
    if (ran) phase = Restarted;
    ran = ran && WaitUntil(every(&Worker::acksAfter, kAcksPerPhase), "saves go through again");
    phase = Done;
    for (auto& t : threads)
        t.join();
    ASSERT_TRUE(ran) << why;

    for (int i = 0; i < kWorkers; ++i) {
        Worker& w = workers[i];
        EXPECT_TRUE(w.unexpected.empty()) << "worker " << i << ": " << w.unexpected.front();
        auto reader = Client(i + 1); // another server than the one that stored it
        reader->bearer = w.client->bearer;
        for (const auto& [key, value] : w.acknowledged) {
            auto loaded = reader->Get("/api/v1/gamedata/load?key=" + servertest::Escape(key));
            ASSERT_EQ(loaded.Code(), 0) << loaded.body;
            EXPECT_EQ(loaded.Data().value("value", ""), value) << "acknowledged " << key;
        }
    }
    for (auto& server : servers) {
        std::string log = server->Log();
        EXPECT_EQ(log.find(db.Cluster()->Password()), std::string::npos) << log;
        EXPECT_NE(log.find("postgresql://tangle:***@127.0.0.1"), std::string::npos) << log;
        EXPECT_NE(log.find("unavailable /api/v1/gamedata/save"), std::string::npos) << log;
    }
}
