// The SQLite connections of the store: one writer, whose page cache stays valid because no
// other connection of the process writes, and readers that run in parallel beside it (WAL lets
// readers work beside the writer). Checkpoints (copying the write-ahead log into the database
// file, with its syncs) run on a thread of their own, so that no write waits for one, except
// for a moment when a long log is made to start over (which keeps the file's size bounded).
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/sqlite/Connection.h"

namespace tangle::server {

class SqlitePool {
  public:
    // Opens `size` connections (the writer and size - 1 readers, at least one), and one for
    // checkpoints; `migrate` runs once on the writer before the others open. `busyTimeout`:
    // how long a connection waits for another process's lock.
    static std::unique_ptr<SqlitePool>
    Open(const std::filesystem::path& file, int size,
         const std::function<void(base::sqlite::Connection&)>& migrate, std::string* error,
         std::chrono::milliseconds busyTimeout = std::chrono::seconds(5));
    ~SqlitePool();

    // A connection on loan: a reader, or the writer together with the pool's write lock.
    class Lease {
      public:
        Lease(SqlitePool& pool, bool write);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        base::sqlite::Connection& operator*() const { return *connection_; }

      private:
        SqlitePool& pool_;
        std::unique_lock<std::mutex> writeLock_;
        base::sqlite::Connection* connection_;
    };

    Lease Read() { return Lease(*this, false); }
    Lease Write() { return Lease(*this, true); }

  private:
    void CheckpointWhenAsked();
    void StartLogOver();

    std::unique_ptr<base::sqlite::Connection> writer_;
    std::vector<std::unique_ptr<base::sqlite::Connection>> readers_;
    std::vector<base::sqlite::Connection*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::mutex writeMutex_;

    std::unique_ptr<base::sqlite::Connection> checkpointer_;
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWanted_;
    bool checkpointDue_ = false;
    bool closing_ = false;
};

} // namespace tangle::server
