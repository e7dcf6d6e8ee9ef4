/*
 * Lends prepared statements out of the connection's cache and wraps binding, stepping and column
 * reading. The constructor takes the idle cached statement for its text, or prepares one; the
 * destructor hands it back or finalizes it. The usual order is bind, step, then read columns while
 * a row is current. Failed calls become an Error through Check.
 */
#include "base/sqlite/Statement.h"

#include <sqlite3.h>

#include "base/sqlite/Error.h"

namespace base::sqlite {

Statement::Statement(Connection& connection, std::string_view sql) : connection_(connection) {
    auto it = connection.statements_.find(sql);
    bool fresh = it == connection.statements_.end();
    if (!fresh && !it->second.inUse) {
        cached_ = &it->second;
        cached_->inUse = true;
        stmt_ = cached_->stmt;
        return;
    }
    // The entry is made before preparing, so that a failed allocation here can't leak a statement.
    // References to map entries survive rehashing, which keeps cached_ valid while others are
    // added.
    if (fresh) it = connection.statements_.try_emplace(std::string(sql)).first;
    int rc = sqlite3_prepare_v2(connection.db_, sql.data(), int(sql.size()), &stmt_, nullptr);
    // Empty or comment-only SQL prepares without an error but yields no statement, hence the
    // second test.
    if (rc != SQLITE_OK || !stmt_) {
        std::string message = rc != SQLITE_OK ? sqlite3_errmsg(connection.db_) : "no statement";
        sqlite3_finalize(stmt_);
        // Only an entry added by this call is removed; otherwise it belongs to the loan still out.
        if (fresh) connection.statements_.erase(it);
        throw Error(rc != SQLITE_OK ? rc : SQLITE_MISUSE, "sqlite prepare: " + message);
    }
    if (fresh) {
        cached_ = &it->second;
        *cached_ = {stmt_, true};
    }
}

Statement::~Statement() {
    // Reset also ends a read left halfway, releasing its hold on the database. Its result repeats
    // the last step's error, so it is ignored.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (cached_)
        cached_->inUse = false;
    else
        sqlite3_finalize(stmt_);
}

// Reads the connection's latest message, so it has to run before any other call on that
// connection.
void Statement::Check(int rc, const char* step) const {
    if (rc != SQLITE_OK)
        throw Error(rc, std::string("sqlite ") + step + ": " + sqlite3_errmsg(connection_.db_));
}

Statement& Statement::Bind(int index, std::string_view text) {
    // A null pointer would bind NULL, not the empty text.
    Check(sqlite3_bind_text(stmt_, index, text.data() ? text.data() : "", int(text.size()),
                            SQLITE_TRANSIENT),
          "bind");
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    Check(sqlite3_bind_double(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::BindInteger(int index, int64_t value) {
    Check(sqlite3_bind_int64(stmt_, index, value), "bind");
    return *this;
}

Statement& Statement::BindNull(int index) {
    Check(sqlite3_bind_null(stmt_, index), "bind");
    return *this;
}

bool Statement::Step() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Check(rc, "step");
    return false;
}

bool Statement::TryRun() {
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    // The low byte is the primary code: a unique violation may arrive as 2067, and 2067 & 0xff is
    // 19, SQLITE_CONSTRAINT.
    if ((rc & 0xff) == SQLITE_CONSTRAINT) return false;
    Check(rc, "step");
    return false;
}

void Statement::Run() {
    // No SQLite call comes between the failed step and this, so the message still names the
    // violated constraint.
    if (!TryRun()) Check(SQLITE_CONSTRAINT, "constraint");
}

std::string Statement::Text(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    // The length is asked for after the text, since fetching the text may convert the value. NULL
    // gives an empty string; IsNull tells the two apart.
    return text ? std::string(text, size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::Double(int column) const {
    return sqlite3_column_double(stmt_, column);
}

// Call this before reading the column as another type: SQLite leaves the reported type undefined
// after a conversion.
bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

} // namespace base::sqlite
