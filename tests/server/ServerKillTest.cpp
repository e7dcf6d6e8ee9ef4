// The tangle-server program killed with SIGKILL in the middle of a burst of signed writes, and
// started again on the same database, round after round: the database passes its integrity
// check and holds every write the server answered with success. The kill points are drawn
// from a fixed seed and counted in acknowledged writes, not in time. TANGLE_KILL_ROUNDS sets
// the number of rounds (default 5; 20 or more for a long run).
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>

#include "ApiClient.h"
#include "ProgramSecrets.h"
#include "ServerProcess.h"
#include "TempDir.h"
#include "base/sqlite/Connection.h"
#include "server/store/SqliteStore.h"

using servertest::ApiClient;
using servertest::ProgramSecrets;
using servertest::ServerProcess;
using Json = nlohmann::json;

namespace {

constexpr int kKillWriters = 4;

int KillRounds() {
    const char* text = std::getenv("TANGLE_KILL_ROUNDS");
    int rounds = text ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 5;
}

// The writes the server answered with success, and a way to wait until there are enough.
class Acknowledged {
  public:
    void Add(std::string key) {
        {
            std::lock_guard lock(mutex_);
            keys_.push_back(std::move(key));
        }
        grew_.notify_all();
    }
    // Waits until `count` writes are in, or every writer has given up; false then.
    bool WaitFor(size_t count, const int& writersLeft) {
        std::unique_lock lock(mutex_);
        grew_.wait(lock, [&] { return keys_.size() >= count || writersLeft == 0; });
        return keys_.size() >= count;
    }
    void WriterDone(int& writersLeft) {
        {
            std::lock_guard lock(mutex_);
            --writersLeft;
        }
        grew_.notify_all();
    }
    std::vector<std::string> Keys() {
        std::lock_guard lock(mutex_);
        return keys_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable grew_;
    std::vector<std::string> keys_;
};

class ServerKill : public ::testing::Test {
  protected:
    void SetUp() override { secrets.WriteSettings(temp.path / "settings.json"); }
    std::unique_ptr<ServerProcess> Start(int round) {
        return std::make_unique<ServerProcess>(
            ProgramSecrets::Arguments(db.string(), temp.path / "settings.json"),
            temp.path / ("server" + std::to_string(round) + ".log"));
    }
    std::unique_ptr<ApiClient> Client(const ServerProcess& server) {
        auto client = secrets.Client(server.Port());
        client->bearer = bearer;
        return client;
    }
    void SignIn(const ServerProcess& server) {
        auto client = Client(server);
        auto answer = secrets.SignIn(*client, "kill-subject");
        ASSERT_EQ(answer.Code(), 0) << answer.body;
        bearer = client->bearer;
        playerId = answer.Data()["user_id"];
    }
    // Writes distinct keys until the server goes; the acknowledged ones are recorded.
    void Write(const ServerProcess& server, int round, int writer, Acknowledged& acked) {
        try {
            auto client = Client(server);
            for (int i = 0;; ++i) {
                std::string key = "r" + std::to_string(round) + "-w" + std::to_string(writer) +
                                  "-" + std::to_string(i);
                auto answer = client->Post("/api/v1/gamedata/save",
                                           Json{{"key", key}, {"value", "value of " + key}});
                if (answer.status == 0) break; // no answer: the server is gone
                if (answer.status == 200 && answer.Code() == 0) acked.Add(key);
            }
        } catch (const std::exception&) {
            // The connection was refused: the server is gone.
        }
    }

    ProgramSecrets secrets{"kill"};
    servertest::TempDir temp;
    std::filesystem::path db = temp.path / "server.db";
    std::string bearer, playerId;
};

} // namespace

TEST_F(ServerKill, EveryAcknowledgedWriteSurvivesSigkillAndTheDatabaseStaysSound) {
    std::mt19937 random(2026);
    std::uniform_int_distribution<size_t> killAfter(20, 600);
    size_t total = 0;
    std::string firstKey;
    const int rounds = KillRounds();
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        auto server = Start(round);
        ASSERT_GT(server->Port(), 0) << server->Log();
        if (bearer.empty()) {
            ASSERT_NO_FATAL_FAILURE(SignIn(*server));
        }

        Acknowledged acked;
        int writersLeft = kKillWriters;
        std::vector<std::thread> writers;
        for (int w = 0; w < kKillWriters; ++w) {
            writers.emplace_back([&, w] {
                Write(*server, round, w, acked);
                acked.WriterDone(writersLeft);
            });
        }
        size_t target = killAfter(random);
        EXPECT_TRUE(acked.WaitFor(target, writersLeft)) << server->Log();
        EXPECT_TRUE(server->Kill());
        for (auto& writer : writers)
            writer.join();

        auto keys = acked.Keys();
        total += keys.size();
        if (firstKey.empty() && !keys.empty()) firstKey = keys.front();
        {
            auto check = base::sqlite::Connection::Open(db, {.create = false});
            EXPECT_EQ(check->Pragma("integrity_check"), "ok");
        }
        std::string error;
        auto store = tangle::server::SqliteStore::Open(db, &error, 1);
        ASSERT_TRUE(store) << error;
        size_t missing = 0;
        for (const auto& key : keys) {
            auto stored = store->LoadGameData(playerId, key);
            missing += !stored || stored->value != "value of " + key;
        }
        EXPECT_EQ(missing, 0u) << "of " << keys.size() << " acknowledged writes";
    }
    // The server started once more serves what it acknowledged before the kills.
    auto server = Start(rounds);
    ASSERT_GT(server->Port(), 0) << server->Log();
    auto load = Client(*server)->Get("/api/v1/gamedata/load?key=" + firstKey);
    EXPECT_EQ(load.Data()["value"], "value of " + firstKey) << load.body;
    std::cout << "[ kills ] " << rounds << " kills, " << total
              << " acknowledged writes, none lost\n";
}
