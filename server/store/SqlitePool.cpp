#include "server/store/SqlitePool.h"

#include "base/sqlite/Error.h"

namespace tangle::server {

namespace {

using namespace std::chrono_literals;

std::unique_ptr<base::sqlite::Connection> OpenConnection(const std::filesystem::path& file) {
    base::sqlite::OpenOptions options;
    options.singleThreaded = true; // a lease hands a connection to one thread at a time
    // Players, orders and saves: readable by the server's user only (SQLite gives the -wal
    // and -shm files the same mode).
    options.fileMode = 0600;
    // Another process (the admin commands) may hold the write lock for a moment.
    options.busyTimeout = 5000ms;
    auto connection = base::sqlite::Connection::Open(file, options);
    connection->Exec("PRAGMA journal_mode=WAL");
    connection->Exec("PRAGMA synchronous=NORMAL");
    connection->Exec("PRAGMA foreign_keys=ON");
    return connection;
}

} // namespace

std::unique_ptr<SqlitePool>
SqlitePool::Open(const std::filesystem::path& file, int size,
                 const std::function<void(base::sqlite::Connection&)>& migrate,
                 std::string* error) {
    auto pool = std::make_unique<SqlitePool>();
    for (int i = 0; i < std::max(size, 1); ++i) {
        std::unique_ptr<base::sqlite::Connection> connection;
        try {
            connection = OpenConnection(file);
        } catch (const base::sqlite::Error& e) {
            if (error) *error = "cannot open database " + file.string() + ": " + e.what();
            return nullptr;
        }
        if (i == 0) {
            try {
                migrate(*connection);
            } catch (const std::exception& e) {
                if (error) *error = e.what();
                return nullptr;
            }
        }
        pool->idle_.push_back(connection.get());
        pool->connections_.push_back(std::move(connection));
    }
    return pool;
}

SqlitePool::Lease::Lease(SqlitePool& pool, bool write) : pool_(pool) {
    if (write) writeLock_ = std::unique_lock(pool.writeMutex_);
    std::unique_lock lock(pool.mutex_);
    pool.returned_.wait(lock, [&] { return !pool.idle_.empty(); });
    connection_ = pool.idle_.back();
    pool.idle_.pop_back();
}

SqlitePool::Lease::~Lease() {
    {
        std::lock_guard lock(pool_.mutex_);
        pool_.idle_.push_back(connection_);
    }
    pool_.returned_.notify_one();
}

} // namespace tangle::server
