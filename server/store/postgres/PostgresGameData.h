// The cloud saves' saves and loads on PostgreSQL, handed to threads of the store's own that send
// whatever has queued in one statement (one round trip for many players' saves, one for their
// loads), so that no server thread waits on the database for them. The statements are the
// store's own ("save_game_data_batch", "load_game_data_batch"). Saves of one batch are
// written in the order of their rows (the same key twice: the later one), so that two batches
// on two connections never wait for each other's rows in a circle.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/Store.h"
#include "server/store/postgres/PostgresPool.h"

namespace tangle::server {

class PostgresGameData {
  public:
    // `threads`: how many batches may be on their way to the database at once.
    PostgresGameData(PostgresPool& pool, int threads);
    // Sends what is still queued, then stops its threads.
    ~PostgresGameData();
    PostgresGameData(const PostgresGameData&) = delete;
    PostgresGameData& operator=(const PostgresGameData&) = delete;

    void Save(std::string playerId, std::string key, std::string value, int64_t now,
              Store::Committed committed);
    void Load(std::string playerId, std::string key, Store::Loaded loaded);

  private:
    struct SaveRequest {
        std::string playerId, key, value;
        int64_t now = 0;
        Store::Committed committed;
    };
    struct LoadRequest {
        std::string playerId, key;
        Store::Loaded loaded;
    };

    // With the lock held: whether a request queued now needs a thread woken.
    bool WakeForNew() const;
    void SendWhenQueued();
    void SendSaves(std::vector<SaveRequest>& saves);
    void SendLoads(std::vector<LoadRequest>& loads);

    PostgresPool& pool_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<SaveRequest> saves_;
    std::vector<LoadRequest> loads_;
    int idle_ = 0; // threads waiting for requests
    bool closing_ = false;
    std::vector<std::thread> threads_;
};

} // namespace tangle::server
