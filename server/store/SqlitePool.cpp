#include "server/store/SqlitePool.h"

#include <sqlite3.h>

#include "base/sqlite/Error.h"

namespace tangle::server {

namespace {

// The log is copied into the database once it holds this many pages (SQLite's own default).
constexpr int kCheckpointPages = 1000;
// Under steady writes the log is never found copied and unread at the start of a write, so
// SQLite never starts it over: it grows without end, and with it every checkpoint asked after
// each commit. From this length on the checkpoint thread makes it start over (see below).
constexpr int kRestartPages = 4 * kCheckpointPages;
// How long that checkpoint waits for readers still on the log, with the writes held; when
// they take longer it gives up until the next checkpoint.
constexpr std::chrono::milliseconds kRestartWait(20);

std::unique_ptr<base::sqlite::Connection> OpenConnection(const std::filesystem::path& file,
                                                         std::chrono::milliseconds busyTimeout) {
    base::sqlite::OpenOptions options;
    options.singleThreaded = true; // a lease hands a connection to one thread at a time
    // Players, orders and saves: readable by the server's user only (SQLite gives the -wal
    // and -shm files the same mode).
    options.fileMode = 0600;
    // Another process (the admin commands) may hold the write lock for a moment.
    options.busyTimeout = busyTimeout;
    auto connection = base::sqlite::Connection::Open(file, options);
    connection->Exec("PRAGMA journal_mode=WAL");
    connection->Exec("PRAGMA synchronous=NORMAL");
    connection->Exec("PRAGMA foreign_keys=ON");
    // The checkpoint thread copies the log; a commit never does it on the way.
    sqlite3_wal_autocheckpoint(connection->Handle(), 0);
    return connection;
}

} // namespace

std::unique_ptr<SqlitePool>
SqlitePool::Open(const std::filesystem::path& file, int size,
                 const std::function<void(base::sqlite::Connection&)>& migrate, std::string* error,
                 std::chrono::milliseconds busyTimeout) {
    auto pool = std::make_unique<SqlitePool>();
    try {
        pool->writer_ = OpenConnection(file, busyTimeout);
    } catch (const base::sqlite::Error& e) {
        if (error) *error = "cannot open database " + file.string() + ": " + e.what();
        return nullptr;
    }
    try {
        migrate(*pool->writer_);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return nullptr;
    }
    try {
        for (int i = 0; i < std::max(size - 1, 1); ++i) {
            pool->readers_.push_back(OpenConnection(file, busyTimeout));
            pool->idle_.push_back(pool->readers_.back().get());
        }
        pool->checkpointer_ = OpenConnection(file, std::min(busyTimeout, kRestartWait));
    } catch (const base::sqlite::Error& e) {
        if (error) *error = "cannot open database " + file.string() + ": " + e.what();
        return nullptr;
    }
    // After each commit: ask for a checkpoint once the log has grown long enough.
    sqlite3_wal_hook(
        pool->writer_->Handle(),
        [](void* self, sqlite3*, const char*, int pages) {
            if (pages >= kCheckpointPages) {
                auto* pool = static_cast<SqlitePool*>(self);
                {
                    std::lock_guard lock(pool->checkpointMutex_);
                    pool->checkpointDue_ = true;
                }
                pool->checkpointWanted_.notify_one();
            }
            return SQLITE_OK;
        },
        pool.get());
    pool->checkpointThread_ = std::thread([p = pool.get()] { p->CheckpointWhenAsked(); });
    return pool;
}

SqlitePool::~SqlitePool() {
    if (checkpointThread_.joinable()) {
        {
            std::lock_guard lock(checkpointMutex_);
            closing_ = true;
        }
        checkpointWanted_.notify_one();
        checkpointThread_.join();
    }
}

void SqlitePool::CheckpointWhenAsked() {
    std::unique_lock lock(checkpointMutex_);
    for (;;) {
        checkpointWanted_.wait(lock, [&] { return checkpointDue_ || closing_; });
        if (closing_) return;
        checkpointDue_ = false;
        lock.unlock();
        // PASSIVE: copies what no reader still needs and waits for nobody; pages it could not
        // copy yet go with the next one. A failure (the disk) leaves the log as it is, and
        // every write keeps going into it.
        int logPages = 0;
        sqlite3_wal_checkpoint_v2(checkpointer_->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                  &logPages, nullptr);
        if (logPages >= kRestartPages) StartLogOver();
        lock.lock();
    }
}

void SqlitePool::StartLogOver() {
    // RESTART copies the rest and waits (kRestartWait at most) until no reader is on the log,
    // so that the next write starts it over. It needs the write lock; holding the pool's own
    // first keeps this process's writes waiting here instead of in SQLite's busy sleeps. Busy
    // (a reader or another process took longer) leaves the log as it is for the next one.
    std::lock_guard writes(writeMutex_);
    sqlite3_wal_checkpoint_v2(checkpointer_->Handle(), nullptr, SQLITE_CHECKPOINT_RESTART, nullptr,
                              nullptr);
}

SqlitePool::Lease::Lease(SqlitePool& pool, bool write) : pool_(pool) {
    if (write) {
        writeLock_ = std::unique_lock(pool.writeMutex_);
        connection_ = pool.writer_.get();
        return;
    }
    std::unique_lock lock(pool.mutex_);
    pool.returned_.wait(lock, [&] { return !pool.idle_.empty(); });
    connection_ = pool.idle_.back();
    pool.idle_.pop_back();
}

SqlitePool::Lease::~Lease() {
    if (writeLock_) return;
    {
        std::lock_guard lock(pool_.mutex_);
        pool_.idle_.push_back(connection_);
    }
    pool_.returned_.notify_one();
}

} // namespace tangle::server
