#include "server/store/postgres/PostgresGameData.h"

#include <algorithm>
#include <map>
#include <pqxx/nontransaction>
#include <pqxx/result>
#include <utility>

namespace tangle::server {

namespace {

// At most this much of the queue goes in one statement (a save's value is up to 64 KiB).
constexpr size_t kBatchRequests = 512;
constexpr size_t kBatchValueBytes = 4 * 1024 * 1024;

// A PostgreSQL array literal of texts: each element quoted, with its quotes and backslashes
// escaped, so that any text (commas, braces, spaces) arrives as it is.
template <class Row>
std::string TextArray(const std::vector<const Row*>& rows, std::string Row::*field) {
    std::string out = "{";
    for (const Row* row : rows) {
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : row->*field) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Takes the front of `queue`, up to the batch limits, leaving the rest queued.
template <class Request> std::vector<Request> TakeBatch(std::vector<Request>& queue) {
    size_t count = 0, bytes = 0;
    while (count < queue.size() && count < kBatchRequests && bytes < kBatchValueBytes) {
        if constexpr (requires { queue[count].value; }) bytes += queue[count].value.size();
        ++count;
    }
    std::vector<Request> batch(std::make_move_iterator(queue.begin()),
                               std::make_move_iterator(queue.begin() + count));
    queue.erase(queue.begin(), queue.begin() + count);
    return batch;
}

void Tell(const Store::Committed& committed, std::exception_ptr failure) {
    try {
        committed(failure);
    } catch (...) {
        // Whoever is told has nothing left to tell; the thread goes on.
    }
}

} // namespace

PostgresGameData::PostgresGameData(PostgresPool& pool, int threads) : pool_(pool) {
    for (int i = 0; i < std::max(threads, 1); ++i)
        threads_.emplace_back([this] { SendWhenQueued(); });
}

PostgresGameData::~PostgresGameData() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
    }
    queued_.notify_all();
    for (auto& thread : threads_)
        thread.join();
}

void PostgresGameData::Save(std::string playerId, std::string key, std::string value, int64_t now,
                            Store::Committed committed) {
    std::lock_guard lock(mutex_);
    bool wake = WakeForNew();
    saves_.push_back(
        {std::move(playerId), std::move(key), std::move(value), now, std::move(committed)});
    if (wake) queued_.notify_one();
}

void PostgresGameData::Load(std::string playerId, std::string key, Store::Loaded loaded) {
    std::lock_guard lock(mutex_);
    bool wake = WakeForNew();
    loads_.push_back({std::move(playerId), std::move(key), std::move(loaded)});
    if (wake) queued_.notify_one();
}

bool PostgresGameData::WakeForNew() const {
    // A thread woken for what is queued already takes this one with it.
    return idle_ > 0 && saves_.empty() && loads_.empty();
}

void PostgresGameData::SendWhenQueued() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++idle_;
        queued_.wait(lock, [&] { return !saves_.empty() || !loads_.empty() || closing_; });
        --idle_;
        if (saves_.empty() && loads_.empty()) return; // closing, with nothing left to send
        auto saves = TakeBatch(saves_);
        auto loads = TakeBatch(loads_);
        // More is queued than one batch takes: another thread may send it meanwhile.
        if (!saves_.empty() || !loads_.empty()) queued_.notify_one();
        lock.unlock();
        if (!saves.empty()) SendSaves(saves);
        if (!loads.empty()) SendLoads(loads);
        lock.lock();
    }
}

void PostgresGameData::SendSaves(std::vector<SaveRequest>& saves) {
    // One row per player and key, the last queued, in the order of the rows.
    std::map<std::pair<std::string_view, std::string_view>, const SaveRequest*> rows;
    for (const SaveRequest& save : saves)
        rows[{save.playerId, save.key}] = &save;
    std::vector<const SaveRequest*> batch;
    batch.reserve(rows.size());
    std::string times = "{";
    for (const auto& [name, save] : rows) {
        batch.push_back(save);
        if (times.size() > 1) times += ',';
        times += std::to_string(save->now);
    }
    times += '}';
    try {
        pool_.RunOnce([&](pqxx::connection& c) {
            pqxx::nontransaction(c).exec_prepared(
                "save_game_data_batch", TextArray(batch, &SaveRequest::playerId),
                TextArray(batch, &SaveRequest::key), TextArray(batch, &SaveRequest::value), times);
        });
    } catch (const StoreUnavailable&) {
        // Not known to be written, so none is acknowledged.
        for (SaveRequest& save : saves)
            Tell(save.committed, std::current_exception());
        return;
    } catch (...) {
        // One of them (text the database refuses) failed the statement: each on its own, so
        // that every save hears its own outcome.
        for (SaveRequest& save : saves) {
            std::exception_ptr failure;
            try {
                pool_.RunOnce([&](pqxx::connection& c) {
                    pqxx::nontransaction(c).exec_prepared("save_game_data", save.playerId, save.key,
                                                          save.value, save.now);
                });
            } catch (...) {
                failure = std::current_exception();
            }
            Tell(save.committed, failure);
        }
        return;
    }
    for (SaveRequest& save : saves)
        Tell(save.committed, nullptr);
}

void PostgresGameData::SendLoads(std::vector<LoadRequest>& loads) {
    std::vector<std::optional<GameDataRecord>> found(loads.size());
    std::vector<const LoadRequest*> batch;
    for (const LoadRequest& load : loads)
        batch.push_back(&load);
    std::exception_ptr failure;
    try {
        pool_.Run([&](pqxx::connection& c) {
            auto rows = pqxx::nontransaction(c).exec_prepared(
                "load_game_data_batch", TextArray(batch, &LoadRequest::playerId),
                TextArray(batch, &LoadRequest::key));
            std::fill(found.begin(), found.end(), std::nullopt); // a read run again starts over
            for (const auto& row : rows) {
                size_t index = row[0].as<size_t>() - 1;
                if (index < found.size())
                    found[index] = GameDataRecord{row[1].as<std::string>(), row[2].as<int64_t>()};
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    for (size_t i = 0; i < loads.size(); ++i) {
        try {
            loads[i].loaded(failure, failure ? std::nullopt : std::move(found[i]));
        } catch (...) {
            // As for saves: the thread goes on.
        }
    }
}

} // namespace tangle::server
