// A pool of PostgreSQL connections for one server. Each connection prepares the store's
// statements once, when it is made. A connection that breaks (the database restarted or
// went away) is dropped and a new one is made on the next use, so the server recovers by
// itself once the database is back; an idle connection the database has closed (it
// restarted) is noticed before it is lent out. Work runs through Run: a transaction that
// failed because the connection broke before its commit, or that lost a deadlock or
// serialization conflict, is run again; when the database cannot be reached the caller gets
// StoreUnavailable.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <pqxx/connection>
#include <span>
#include <string>
#include <vector>

namespace tangle::server {

struct PreparedStatement {
    const char* name;
    const char* sql;
};

class PostgresPool {
  public:
    // Connects once to check the URL and runs `migrate` on that connection; the others
    // connect when first needed. nullptr and *error (no password in it) when that fails.
    static std::unique_ptr<PostgresPool> Open(const std::string& url, int size,
                                              std::span<const PreparedStatement> statements,
                                              const std::function<void(pqxx::connection&)>& migrate,
                                              std::string* error);
    ~PostgresPool();

    // Runs `work` on a pooled connection (see above for what happens on failures). For reads
    // and for writes inside a transaction.
    void Run(const std::function<void(pqxx::connection&)>& work);
    // For one write statement outside a transaction, in one round trip: it is not run again
    // when the connection breaks, since it may have been done (StoreUnavailable instead).
    void RunOnce(const std::function<void(pqxx::connection&)>& work);

  private:
    PostgresPool(std::string url, int size, std::span<const PreparedStatement> statements);
    std::unique_ptr<pqxx::connection> Connect();
    void Run(const std::function<void(pqxx::connection&)>& work, int attempts);
    std::unique_ptr<pqxx::connection> Take();
    void Return(std::unique_ptr<pqxx::connection> connection);

    std::string url_;
    std::span<const PreparedStatement> statements_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_; // null: a slot not connected yet
};

} // namespace tangle::server
