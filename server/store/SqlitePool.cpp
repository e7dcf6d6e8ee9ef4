#include "server/store/SqlitePool.h"

#include <sqlite3.h>

namespace tangle::server {

std::unique_ptr<SqliteConnection> SqliteConnection::Open(const std::filesystem::path& file,
                                                         std::string* error) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(file.string().c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error) *error = "cannot open database " + file.string() + ": " + sqlite3_errstr(rc);
        sqlite3_close(db);
        return nullptr;
    }
    // Another process (the admin commands) may hold the write lock for a moment.
    sqlite3_busy_timeout(db, 5000);
    auto connection = std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
    try {
        connection->Exec("PRAGMA journal_mode=WAL");
        connection->Exec("PRAGMA synchronous=NORMAL");
        connection->Exec("PRAGMA foreign_keys=ON");
    } catch (const StoreError& e) {
        if (error) *error = "cannot open database " + file.string() + ": " + e.what();
        return nullptr;
    }
    return connection;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, stmt] : statements_)
        sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteConnection::Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db_);
        sqlite3_free(message);
        throw StoreError("sqlite: " + text);
    }
}

sqlite3_stmt* SqliteConnection::Prepare(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw StoreError(std::string("sqlite prepare failed: ") + sqlite3_errmsg(db_));
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

std::unique_ptr<SqlitePool> SqlitePool::Open(const std::filesystem::path& file, int size,
                                             const std::function<void(SqliteConnection&)>& migrate,
                                             std::string* error) {
    auto pool = std::make_unique<SqlitePool>();
    for (int i = 0; i < std::max(size, 1); ++i) {
        auto connection = SqliteConnection::Open(file, error);
        if (!connection) return nullptr;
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

Statement::Statement(SqliteConnection& connection, const std::string& sql)
    : connection_(connection), stmt_(connection.Prepare(sql)) {}

Statement::~Statement() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

Statement& Statement::Bind(int index, const std::string& text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw StoreError(std::string("sqlite step failed: ") + sqlite3_errmsg(connection_.Handle()));
}

bool Statement::TryRun() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    throw StoreError(std::string("sqlite step failed: ") + sqlite3_errmsg(connection_.Handle()));
}

void Statement::Run() {
    if (!TryRun()) {
        throw StoreError(std::string("sqlite constraint: ") + sqlite3_errmsg(connection_.Handle()));
    }
}

std::string Statement::Text(int column) const {
    auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return p ? std::string(p, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

Transaction::Transaction(SqliteConnection& connection) : connection_(connection) {
    connection_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    connection_.Exec("COMMIT");
    done_ = true;
}

} // namespace tangle::server
