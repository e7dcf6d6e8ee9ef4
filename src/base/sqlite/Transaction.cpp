#include "base/sqlite/Transaction.h"

#include <sqlite3.h>

#include "base/sqlite/Statement.h"

namespace base::sqlite {

namespace {
const char* Begin(Transaction::Mode mode) {
    switch (mode) {
    case Transaction::Immediate:
        return "BEGIN IMMEDIATE";
    case Transaction::Exclusive:
        return "BEGIN EXCLUSIVE";
    default:
        return "BEGIN DEFERRED";
    }
}
} // namespace

Transaction::Transaction(Connection& connection, Mode mode) : connection_(connection) {
    // Through the connection's statement cache: a transaction's frame costs no parsing.
    Statement(connection_, Begin(mode)).Run();
}

Transaction::~Transaction() {
    // SQLite may have rolled back already (after some I/O errors); a second ROLLBACK would fail.
    if (open_ && connection_.InTransaction())
        sqlite3_exec(connection_.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit() {
    Statement(connection_, "COMMIT").Run();
    open_ = false;
}

} // namespace base::sqlite
