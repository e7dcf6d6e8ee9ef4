// PostgreSQL's own load client on the server's own statements: pgbench, with the given number
// of clients, runs gamedata's save and load statements (as the store prepares them) for
// players of its own, each statement in a transaction of its own as the store runs them. What
// the database answers this way is the ceiling of the server's save + load on it.
#pragma once

#include <filesystem>
#include <string>

#include "PostgresCluster.h"

namespace servertest {

struct PgbenchResult {
    double statementsPerSecond = 0;
    std::string error; // "" when it ran
};

PgbenchResult RunPgbench(const PostgresCluster& cluster, const std::string& database,
                         const std::filesystem::path& folder, int clients, int threads,
                         double seconds);

} // namespace servertest
