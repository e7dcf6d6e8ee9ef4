// The SQL both stores run on the level events table, where their dialects agree.
#pragma once

namespace tangle::server {

// The groups BuildLevelFunnel counts from: level, type, seconds, moves, how many.
inline constexpr const char* kLevelEventGroupsSql =
    "SELECT level, type, seconds, moves, COUNT(*) FROM level_events "
    "GROUP BY level, type, seconds, moves ORDER BY level";

// Distinct players per day of arrival: day, how many.
inline constexpr const char* kActivePlayersByDaySql =
    "SELECT received_at / 86400, COUNT(DISTINCT player_id) FROM level_events "
    "GROUP BY received_at / 86400 ORDER BY 1";

} // namespace tangle::server
