// SQLite plumbing for the store: connections with a cache of prepared statements, a pool
// of them so that reads run in parallel (WAL lets readers work beside the writer), and one
// in-process write lock so that writers queue in order instead of spinning on SQLite's busy
// handler. Statement and Transaction are the small RAII helpers the queries use.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tangle::server {

// Raised for failures that only a broken database causes; the API answers 500.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SqliteConnection {
  public:
    static std::unique_ptr<SqliteConnection> Open(const std::filesystem::path& file,
                                                  std::string* error);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Exec(const std::string& sql);
    sqlite3_stmt* Prepare(const std::string& sql); // cached per SQL text
    sqlite3* Handle() const { return db_; }

  private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    sqlite3* db_;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

class SqlitePool {
  public:
    // Opens `size` connections; `migrate` runs once on the first before the others open.
    static std::unique_ptr<SqlitePool> Open(const std::filesystem::path& file, int size,
                                            const std::function<void(SqliteConnection&)>& migrate,
                                            std::string* error);

    // A connection on loan; a write lease also holds the pool's write lock.
    class Lease {
      public:
        Lease(SqlitePool& pool, bool write);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqliteConnection& operator*() const { return *connection_; }

      private:
        SqlitePool& pool_;
        std::unique_lock<std::mutex> writeLock_;
        SqliteConnection* connection_;
    };

    Lease Read() { return Lease(*this, false); }
    Lease Write() { return Lease(*this, true); }

  private:
    std::vector<std::unique_ptr<SqliteConnection>> connections_;
    std::vector<SqliteConnection*> idle_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::mutex writeMutex_;
};

// One prepared statement with positional binding; reset for its next use on scope exit.
class Statement {
  public:
    Statement(SqliteConnection& connection, const std::string& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, const std::string& text);
    Statement& Bind(int index, int64_t value);
    bool Step();   // true while a row is available
    bool TryRun(); // false when a constraint was violated
    void Run();    // a violated constraint is a StoreError
    std::string Text(int column) const;
    int64_t Int(int column) const;

  private:
    SqliteConnection& connection_;
    sqlite3_stmt* stmt_;
};

// BEGIN IMMEDIATE … COMMIT, rolled back when the scope is left without Commit.
class Transaction {
  public:
    explicit Transaction(SqliteConnection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

  private:
    SqliteConnection& connection_;
    bool done_ = false;
};

} // namespace tangle::server
