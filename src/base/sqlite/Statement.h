// A prepared statement on loan from its connection: prepared on the first loan of its SQL text
// and kept, then reset with its bindings cleared when each loan ends. A loan of a text whose
// statement is still out (a nested use) gets a statement of its own. Bind positions count from
// 1 and columns from 0, as in SQLite.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/sqlite/Connection.h"

namespace base::sqlite {

class Statement {
  public:
    Statement(Connection& connection, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, double value);
    template <std::integral T> Statement& Bind(int index, T value) {
        return BindInteger(index, int64_t(value));
    }
    Statement& BindNull(int index);

    bool Step();   // true while a row is available
    bool TryRun(); // one step; false when it would violate a constraint
    void Run();    // one step; a violated constraint is an Error as well

    std::string Text(int column) const;
    int64_t Int(int column) const;
    double Double(int column) const;
    bool IsNull(int column) const;

  private:
    Statement& BindInteger(int index, int64_t value);
    void Check(int rc, const char* step) const;

    Connection& connection_;
    sqlite3_stmt* stmt_ = nullptr;
    Connection::CachedStatement* cached_ = nullptr; // null for a nested use's own statement
};

} // namespace base::sqlite
