/*
 * Opens a SQLite database and owns its handle together with the statements cached on it. Open does
 * all the setup before a Connection exists, so a failure throws and leaves no half-open object.
 * Statement fills and lends from the cache, and the destructor frees it, so every Statement must
 * be gone before its Connection.
 */
#include "base/sqlite/Connection.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include "base/sqlite/Error.h"
#include "base/sqlite/Statement.h"

namespace base::sqlite {

namespace {

// SQLite has no say over the permissions of the file it creates, so make it first.
void CreateWithMode(const std::filesystem::path& file, unsigned mode) {
    int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    // O_EXCL makes open fail on an existing file, which is fine: that file keeps its contents and
    // permissions.
    if (errno != EEXIST)
        throw Error(SQLITE_CANTOPEN,
                    "cannot create " + file.string() + ": " + std::strerror(errno));
}

} // namespace

std::unique_ptr<Connection> Connection::Open(const std::filesystem::path& file,
                                             const OpenOptions& options) {
    if (options.create && options.fileMode) CreateWithMode(file, *options.fileMode);
    int flags = SQLITE_OPEN_READWRITE | (options.create ? SQLITE_OPEN_CREATE : 0) |
                (options.singleThreaded ? SQLITE_OPEN_NOMUTEX : 0);
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the message and must be closed;
        // the text is copied first. The handle is null when SQLite could not allocate it.
        std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        throw Error(rc, "sqlite open: " + message);
    }
    sqlite3_busy_timeout(db, int(options.busyTimeout.count()));
    return std::unique_ptr<Connection>(new Connection(db, file));
}

Connection::~Connection() {
    // Finalized first, because sqlite3_close refuses to close a connection that still has prepared
    // statements.
    for (auto& [sql, cached] : statements_)
        sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

void Connection::Exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return;
    // Copied before the free, as SQLite allocated the message.
    std::string text = message ? message : sqlite3_errmsg(db_);
    sqlite3_free(message);
    throw Error(rc, "sqlite exec: " + text);
}

std::string Connection::Pragma(const std::string& pragma) {
    Statement s(*this, "PRAGMA " + pragma);
    return s.Step() ? s.Text(0) : std::string();
}

void Connection::Checkpoint() {
    // The null name covers all attached databases. A lock that outlasts the busy timeout ends as
    // an Error with SQLITE_BUSY.
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) throw Error(rc, std::string("sqlite checkpoint: ") + sqlite3_errmsg(db_));
}

bool Connection::InTransaction() const {
    return !sqlite3_get_autocommit(db_);
}

} // namespace base::sqlite
