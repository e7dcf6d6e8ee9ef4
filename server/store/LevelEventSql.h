// The SQL both stores run on the level events table, where their dialects agree.
#pragma once

namespace tangle::server {

// The groups BuildLevelFunnel counts from: level, type, seconds, moves, how many.
inline constexpr const char* kLevelEventGroupsSql =
    "SELECT level, type, seconds, moves, COUNT(*) FROM level_events "
    "GROUP BY level, type, seconds, moves ORDER BY level";

} // namespace tangle::server
