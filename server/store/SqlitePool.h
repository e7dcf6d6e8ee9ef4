// A pool of SQLite connections for the store, so that reads run in parallel (WAL lets readers
// work beside the writer), and one in-process write lock so that writers queue in order instead
// of spinning on SQLite's busy handler.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/sqlite/Connection.h"

namespace tangle::server {

class SqlitePool {
  public:
    // Opens `size` connections; `migrate` runs once on the first before the others open.
    static std::unique_ptr<SqlitePool>
    Open(const std::filesystem::path& file, int size,
         const std::function<void(base::sqlite::Connection&)>& migrate, std::string* error);

    // A connection on loan; a write lease also holds the pool's write lock.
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
    std::vector<std::unique_ptr<base::sqlite::Connection>> connections_;
    std::vector<base::sqlite::Connection*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::mutex writeMutex_;
};

} // namespace tangle::server
