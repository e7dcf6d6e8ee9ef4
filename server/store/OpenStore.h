// Opens the store of a database location: SqliteStore for a file, PostgresStore for a
// PostgreSQL URL, with `connections` pooled connections.
#pragma once

#include <memory>
#include <string>

#include "server/store/DatabaseLocation.h"
#include "server/store/Store.h"

namespace tangle::server {

// nullptr and *error (never holding a password) when the database cannot be opened.
std::unique_ptr<Store> OpenStore(const DatabaseLocation& location, int connections,
                                 std::string* error);

} // namespace tangle::server
