/*
 * Holds the store's tables and indexes as numbered SQL steps and applies those a database still
 * lacks. MigratePostgres works in one transaction: it waits for a lock shared by the servers on
 * that database, reads the highest recorded step, runs the later ones and records each beside its
 * changes. A step already recorded in a database is not run there again, so a schema change
 * belongs in a new step with a higher number, not in an edit of an old one.
 */
#include "server/store/postgres/PostgresSchema.h"

#include <chrono>
#include <pqxx/transaction>

#include "server/store/SchemaMigrations.h"

namespace tangle::server {

namespace {

// "seq" keeps the order rows were added in, for the admin lists.
const Migration kPostgresMigrations[] = {
    {1, R"sql(
CREATE TABLE players (
  id TEXT PRIMARY KEY,
  subject TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  accepted_terms BOOLEAN NOT NULL DEFAULT FALSE,
  created_at BIGINT NOT NULL,
  last_sign_in_at BIGINT NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE TABLE tokens (
  token_hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  expires_at BIGINT NOT NULL
);
CREATE INDEX tokens_by_player ON tokens (player_id);
CREATE TABLE orders (
  order_no TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  product_id TEXT NOT NULL,
  status TEXT NOT NULL,
  store_order_id TEXT NOT NULL DEFAULT '',
  recovered BOOLEAN NOT NULL DEFAULT FALSE,
  created_at BIGINT NOT NULL,
  updated_at BIGINT NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX orders_recovered ON orders (player_id, store_order_id) WHERE recovered;
CREATE TABLE grants (
  purchase_token TEXT PRIMARY KEY,
  order_no TEXT NOT NULL UNIQUE REFERENCES orders(order_no),
  player_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  reward TEXT NOT NULL,
  granted_at BIGINT NOT NULL
);
CREATE INDEX grants_by_player ON grants (player_id);
CREATE TABLE game_data (
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, key)
);
CREATE TABLE codes (
  code TEXT PRIMARY KEY,
  reward TEXT NOT NULL,
  max_uses BIGINT NOT NULL DEFAULT 0,
  expires_at BIGINT NOT NULL DEFAULT 0,
  uses BIGINT NOT NULL DEFAULT 0,
  created_at BIGINT NOT NULL,
  seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE TABLE redemptions (
  code TEXT NOT NULL REFERENCES codes(code),
  player_id TEXT NOT NULL,
  redeemed_at BIGINT NOT NULL,
  PRIMARY KEY (code, player_id)
);
)sql"},
    {2, R"sql(
CREATE TABLE level_events (
  player_id TEXT NOT NULL,
  event_id TEXT NOT NULL,
  type TEXT NOT NULL,
  level BIGINT NOT NULL,
  client_time BIGINT NOT NULL,
  seconds BIGINT NOT NULL,
  moves BIGINT NOT NULL,
  tools_used BIGINT NOT NULL,
  received_at BIGINT NOT NULL,
  PRIMARY KEY (player_id, event_id)
);
CREATE INDEX level_events_by_time ON level_events (received_at);
)sql"},
    {3, R"sql(
CREATE INDEX redemptions_by_player ON redemptions (player_id);
CREATE TABLE flagged (
  player_id TEXT NOT NULL,
  flagged_at BIGINT NOT NULL,
  code TEXT NOT NULL,
  summary TEXT NOT NULL,
  repeats BIGINT NOT NULL DEFAULT 0,
  seq BIGINT GENERATED ALWAYS AS IDENTITY
);
CREATE INDEX flagged_by_player ON flagged (player_id, flagged_at);
)sql"},
    {4, R"sql(
CREATE TABLE operators (
  name TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL,
  created_at BIGINT NOT NULL
);
CREATE TABLE audit (
  seq BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
  at BIGINT NOT NULL,
  operator TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL
);
)sql"},
};

// Any fixed number: the key of the advisory lock the migrating servers take turns on.
constexpr int64_t kMigrationLock = 0x74616e676c65; // "tangle"

} // namespace

void MigratePostgres(pqxx::connection& connection, const std::string& database) {
    pqxx::work tx(connection);
    // Held until the transaction ends, by commit or rollback. A second server waits here, before
    // it reads the version, and its later statements then see what the first one committed.
    tx.exec("SELECT pg_advisory_xact_lock(" + std::to_string(kMigrationLock) + ")");
    // Comes after the lock: two servers creating the table at the same moment can fail on each
    // other even with IF NOT EXISTS.
    tx.exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
            "applied_at BIGINT NOT NULL)");
    // A new database has no rows, and COALESCE turns the null maximum into 0, so all steps are
    // pending. A database at 2 still needs steps 3 and 4.
    int current = tx.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_version")[0].as<int>();
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    for (const Migration& step : PendingMigrations(kPostgresMigrations, current, database)) {
        // A step is several statements in one string, which works because exec is given no
        // parameters. PostgreSQL rolls back CREATE TABLE like other changes, so a failing step
        // also undoes the earlier ones of this run.
        tx.exec(step.sql);
        tx.exec("INSERT INTO schema_version (version, applied_at) VALUES (" +
                std::to_string(step.version) + ", " + std::to_string(now) + ")");
    }
    // An exception before this line destroys the transaction uncommitted: no table and no version
    // row stays, and the lock is free again.
    tx.commit();
}

} // namespace tangle::server
