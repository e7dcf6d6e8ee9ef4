// One SQLite connection, opened with the caller's flags, busy timeout and file permissions. It
// keeps the prepared statements of its Statements (one per SQL text) until it closes. Every
// failure is an Error with SQLite's message.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace base::sqlite {

struct OpenOptions {
    // Create the database when the file is missing; otherwise a missing file fails to open.
    bool create = true;
    // With create: a missing file is first made with these permissions (0600: owner only);
    // SQLite gives the database's -wal and -shm files the same ones. Unset: SQLite's default.
    std::optional<unsigned> fileMode;
    // The caller never uses the connection from two threads at once, so SQLite need not lock.
    bool singleThreaded = false;
    // How long a statement waits for another connection's lock before "database is locked".
    std::chrono::milliseconds busyTimeout{0};
};

class Connection {
  public:
    static std::unique_ptr<Connection> Open(const std::filesystem::path& file,
                                            const OpenOptions& options = {});
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Runs SQL text of one or more statements whose rows, if any, are not wanted.
    void Exec(const std::string& sql);
    // Runs "PRAGMA <pragma>" and gives the first column of its first row ("" for no row).
    std::string Pragma(const std::string& pragma);
    // Copies the whole write-ahead log into the main file and syncs it (a FULL checkpoint).
    void Checkpoint();
    bool InTransaction() const;

    const std::filesystem::path& File() const { return file_; }
    sqlite3* Handle() const { return db_; }

  private:
    friend class Statement;
    struct CachedStatement {
        sqlite3_stmt* stmt = nullptr;
        bool inUse = false;
    };
    Connection(sqlite3* db, std::filesystem::path file) : db_(db), file_(std::move(file)) {}

    sqlite3* db_;
    std::filesystem::path file_;
    // Looked up by the caller's text as it is, so that a statement reused costs no copy.
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    std::unordered_map<std::string, CachedStatement, TextHash, std::equal_to<>> statements_;
};

} // namespace base::sqlite
