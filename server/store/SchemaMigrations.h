// The steps that bring a database's schema from the version it records to the version this
// server knows. Each backend keeps its own list (the SQL dialects differ) and records every
// applied step in its table "schema_version"; what to apply, and refusing a database made by
// a newer server, is decided here for both.
#pragma once

#include <span>
#include <string>

namespace tangle::server {

struct Migration {
    int version;     // 1, 2, 3, … in order
    const char* sql; // one or more statements
};

// The migrations after `current`, in order. Throws std::runtime_error naming `database` when
// `current` is newer than the last migration this server knows.
std::span<const Migration> PendingMigrations(std::span<const Migration> all, int current,
                                             const std::string& database);

} // namespace tangle::server
