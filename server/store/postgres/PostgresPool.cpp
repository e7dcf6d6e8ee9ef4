#include "server/store/postgres/PostgresPool.h"

#include <poll.h>
#include <pqxx/except>

#include "server/store/DatabaseLocation.h"
#include "server/store/Store.h"

namespace tangle::server {

namespace {

// A transaction that broke off before its commit is rolled back by the database, so it may
// run again: once on a fresh connection after a restart, and again if that one fails too.
constexpr int kAttempts = 3;

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// SQLSTATE classes 08 (connection exception) and 57 (operator intervention: the database
// shutting down or restarting) end the connection; the next use makes a new one.
bool EndsConnection(const std::string& sqlstate) {
    return sqlstate.rfind("08", 0) == 0 || sqlstate.rfind("57", 0) == 0;
}

// An idle connection has nothing to read: when it has, the database sent its goodbye (it is
// shutting down or restarting) or closed the socket, and the connection is of no more use.
bool StillOpen(const pqxx::connection& connection) {
    pollfd socket{connection.sock(), POLLIN, 0};
    return socket.fd >= 0 && poll(&socket, 1, 0) == 0;
}

} // namespace

PostgresPool::PostgresPool(std::string url, int size, std::span<const PreparedStatement> statements)
    : url_(std::move(url)), statements_(statements) {
    idle_.resize(static_cast<size_t>(std::max(size, 1)));
}

PostgresPool::~PostgresPool() = default;

std::unique_ptr<PostgresPool>
PostgresPool::Open(const std::string& url, int size, std::span<const PreparedStatement> statements,
                   const std::function<void(pqxx::connection&)>& migrate, std::string* error) {
    std::unique_ptr<PostgresPool> pool(new PostgresPool(url, size, statements));
    try {
        // Migrate before preparing: the statements name the tables the migrations make.
        auto first = std::make_unique<pqxx::connection>(url);
        migrate(*first);
        for (const PreparedStatement& s : statements) {
            first->prepare(s.name, s.sql);
            first->prepare_now(s.name);
        }
        pool->idle_.back() = std::move(first);
    } catch (const std::exception& e) {
        if (error) {
            *error = "cannot open the PostgreSQL database " + RedactDatabaseUrl(url) + ": " +
                     HideDatabasePasswords(FirstLine(e.what()), url);
        }
        return nullptr;
    }
    return pool;
}

std::unique_ptr<pqxx::connection> PostgresPool::Connect() {
    auto connection = std::make_unique<pqxx::connection>(url_);
    for (const PreparedStatement& s : statements_) {
        connection->prepare(s.name, s.sql);
        connection->prepare_now(s.name);
    }
    return connection;
}

std::unique_ptr<pqxx::connection> PostgresPool::Take() {
    std::unique_ptr<pqxx::connection> connection;
    {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty(); });
        // Connected slots sit at the back: prefer them over making a new connection.
        connection = std::move(idle_.back());
        idle_.pop_back();
    }
    if (connection && !StillOpen(*connection)) connection.reset();
    return connection;
}

void PostgresPool::Return(std::unique_ptr<pqxx::connection> connection) {
    {
        std::lock_guard lock(mutex_);
        if (connection) {
            idle_.push_back(std::move(connection));
        } else {
            idle_.insert(idle_.begin(), nullptr);
        }
    }
    returned_.notify_one();
}

void PostgresPool::Run(const std::function<void(pqxx::connection&)>& work) {
    Run(work, kAttempts);
}

void PostgresPool::RunOnce(const std::function<void(pqxx::connection&)>& work) {
    Run(work, 1);
}

void PostgresPool::Run(const std::function<void(pqxx::connection&)>& work, int attempts) {
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<pqxx::connection> connection = Take();
        std::string lost;
        try {
            if (!connection) connection = Connect();
            work(*connection);
            Return(std::move(connection));
            return;
        } catch (const pqxx::in_doubt_error&) {
            Return(nullptr);
            throw StoreUnavailable("the database connection broke during a commit");
        } catch (const pqxx::statement_completion_unknown&) {
            Return(nullptr);
            throw StoreUnavailable("the database connection broke during a write");
        } catch (const pqxx::broken_connection& e) {
            Return(nullptr);
            lost = e.what();
        } catch (const pqxx::transaction_rollback&) {
            // A deadlock or serialization conflict: the connection is fine, the work is undone.
            Return(std::move(connection));
            if (attempt >= attempts) throw;
            continue;
        } catch (const pqxx::sql_error& e) {
            if (!EndsConnection(e.sqlstate())) {
                Return(std::move(connection));
                throw;
            }
            Return(nullptr);
            lost = e.what();
        } catch (...) {
            Return(std::move(connection));
            throw;
        }
        if (attempt >= attempts) {
            throw StoreUnavailable("the database is unavailable: " +
                                   HideDatabasePasswords(FirstLine(lost), url_));
        }
    }
}

} // namespace tangle::server
