/*
 * Refuses a version beyond the list's end, then returns a view into the caller's array, which must
 * outlive it.
 */
#include "server/store/SchemaMigrations.h"

#include <stdexcept>

namespace tangle::server {

std::span<const Migration> PendingMigrations(std::span<const Migration> all, int current,
                                             const std::string& database) {
    int known = all.empty() ? 0 : all.back().version;
    if (current > known) {
        throw std::runtime_error("database " + database + " has schema version " +
                                 std::to_string(current) + ", newer than this server's " +
                                 std::to_string(known));
    }
    size_t first = 0;
    // With versions 1, 2, 3 and current 1, first stops at 1, leaving 2 and 3.
    while (first < all.size() && all[first].version <= current)
        ++first;
    return all.subspan(first);
}

} // namespace tangle::server
