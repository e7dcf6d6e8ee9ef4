/*
 * Chooses the backend by the location's kind: Postgres gets the URL, every other kind the file,
 * and the backend's result and error text pass through unchanged.
 */
#include "server/store/OpenStore.h"

#include "server/store/SqliteStore.h"
#include "server/store/postgres/PostgresStore.h"

namespace tangle::server {

std::unique_ptr<Store> OpenStore(const DatabaseLocation& location, int connections,
                                 std::string* error) {
    if (location.kind == DatabaseLocation::Kind::Postgres) {
        return PostgresStore::Open(location.url, error, connections);
    }
    return SqliteStore::Open(location.file, error, connections);
}

} // namespace tangle::server
