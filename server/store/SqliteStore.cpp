/*
 * Keeps the server's players, tokens, orders, grants, saves, codes and logs in one SQLite file.
 * Opening brings the schema up to date on the writer connection before the readers open. Reads
 * lease a reader from pool_; writes are handed to commits_ as lambdas, which run inside a
 * transaction that other writes may share. The helpers that take a Connection begin no transaction
 * of their own, apart from Migrate, so they join their caller's. A lambda can run a second time
 * when a shared transaction fails as a whole, so it has to set its results afresh on each run.
 * Token lookups try tokens_ in memory before the database.
 */
#include "server/store/SqliteStore.h"

#include <sqlite3.h>

#include <chrono>
#include <sqlite3.h>
#include <wire/Crypto.h>

#include "base/sqlite/Statement.h"
#include "base/sqlite/Transaction.h"
#include "server/store/LevelEventSql.h"
#include "server/store/SchemaMigrations.h"

namespace tangle::server {

namespace {

using base::sqlite::Connection;
using base::sqlite::Statement;
using base::sqlite::Transaction;

// The SQLite schema, as numbered migrations recorded in the table "schema_version".
const Migration kMigrations[] = {
    {1, R"sql(
CREATE TABLE IF NOT EXISTS players (
  id TEXT PRIMARY KEY,
  subject TEXT NOT NULL UNIQUE,
  display_name TEXT NOT NULL DEFAULT '',
  accepted_terms INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_sign_in_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS tokens (
  token_hash TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  expires_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS tokens_by_player ON tokens (player_id);
CREATE TABLE IF NOT EXISTS orders (
  order_no TEXT PRIMARY KEY,
  player_id TEXT NOT NULL REFERENCES players(id),
  product_id TEXT NOT NULL,
  status TEXT NOT NULL,
  store_order_id TEXT NOT NULL DEFAULT '',
  recovered INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS grants (
  purchase_token TEXT PRIMARY KEY,
  order_no TEXT NOT NULL UNIQUE REFERENCES orders(order_no),
  player_id TEXT NOT NULL,
  product_id TEXT NOT NULL,
  reward TEXT NOT NULL,
  granted_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS grants_by_player ON grants (player_id);
CREATE TABLE IF NOT EXISTS game_data (
  player_id TEXT NOT NULL,
  key TEXT NOT NULL,
  value TEXT NOT NULL,
  updated_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, key)
);
CREATE TABLE IF NOT EXISTS codes (
  code TEXT PRIMARY KEY,
  reward TEXT NOT NULL,
  max_uses INTEGER NOT NULL DEFAULT 0,
  expires_at INTEGER NOT NULL DEFAULT 0,
  uses INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS redemptions (
  code TEXT NOT NULL REFERENCES codes(code),
  player_id TEXT NOT NULL,
  redeemed_at INTEGER NOT NULL,
  PRIMARY KEY (code, player_id)
);
)sql"},
    {2, R"sql(
CREATE TABLE IF NOT EXISTS level_events (
  player_id TEXT NOT NULL,
  event_id TEXT NOT NULL,
  type TEXT NOT NULL,
  level INTEGER NOT NULL,
  client_time INTEGER NOT NULL,
  seconds INTEGER NOT NULL,
  moves INTEGER NOT NULL,
  tools_used INTEGER NOT NULL,
  received_at INTEGER NOT NULL,
  PRIMARY KEY (player_id, event_id)
);
CREATE INDEX IF NOT EXISTS level_events_by_time ON level_events (received_at);
)sql"},
    {3, R"sql(
CREATE INDEX IF NOT EXISTS redemptions_by_player ON redemptions (player_id);
CREATE TABLE IF NOT EXISTS flagged (
  player_id TEXT NOT NULL,
  flagged_at INTEGER NOT NULL,
  code TEXT NOT NULL,
  summary TEXT NOT NULL,
  repeats INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS flagged_by_player ON flagged (player_id, flagged_at);
)sql"},
    {4, R"sql(
CREATE TABLE IF NOT EXISTS operators (
  name TEXT PRIMARY KEY,
  password_hash TEXT NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS audit (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  at INTEGER NOT NULL,
  operator TEXT NOT NULL,
  action TEXT NOT NULL,
  detail TEXT NOT NULL
);
)sql"},
};

// Columns are read by position, so this must change together with the list in kPlayerColumns.
// accepted_terms is an integer in the table; whatever is not 0 reads as true.
PlayerRecord ReadPlayer(const Statement& s) {
    return PlayerRecord{s.Text(0), s.Text(1), s.Text(2), s.Int(3) != 0, s.Int(4), s.Int(5)};
}

// Follows the column order of kOrderColumns, with recovered at position 5 between the store order
// id and the two times.
OrderRecord ReadOrder(const Statement& s) {
    return OrderRecord{s.Text(0), s.Text(1),     s.Text(2), s.Text(3),
                       s.Text(4), s.Int(5) != 0, s.Int(6),  s.Int(7)};
}

// GrantWhere, History and Grants each spell out their own SELECT; all three must name these six
// columns in this order.
GrantRecord ReadGrant(const Statement& s) {
    return GrantRecord{s.Text(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Int(5)};
}

// Shared by RedeemOnce and Codes, whose SELECTs must list the same six columns in the same order.
CodeRecord ReadCode(const Statement& s) {
    return CodeRecord{s.Text(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5)};
}

// An event sent again with the same player and event id is skipped instead of failing the write.
// Event ids need to be unique per player only, as the key holds both columns.
const char* kInsertLevelEvent =
    "INSERT INTO level_events (player_id, event_id, type, level, client_time, seconds, moves, "
    "tools_used, received_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
    "ON CONFLICT (player_id, event_id) DO NOTHING";

// Ends before WHERE or ORDER BY, which the callers append; what they append has to start with a
// space.
const char* kPlayerColumns =
    "SELECT id, subject, display_name, accepted_terms, created_at, last_sign_in_at FROM players";
const char* kOrderColumns = "SELECT order_no, player_id, product_id, status, store_order_id, "
                            "recovered, created_at, updated_at FROM orders";

// A column name cannot be a bound parameter, so it is pasted into the SQL: pass only literals from
// this code. The two in use are the primary key and a UNIQUE column, so at most one row matches.
// On the writer inside a batch it also sees rows which earlier writes of that batch inserted and
// have not yet committed.
std::optional<GrantRecord> GrantWhere(Connection& c, const char* column, const std::string& value) {
    Statement s(c, (std::string("SELECT purchase_token, order_no, player_id, product_id, reward, "
                                "granted_at FROM grants WHERE ") +
                    column + " = ?"));
    s.Bind(1, value);
    if (!s.Step()) return std::nullopt;
    return ReadGrant(s);
}

// Updates the player found for the subject, or inserts a new one.
PlayerRecord SignInRow(Connection& db, const std::optional<PlayerRecord>& found,
                       const std::string& subject, const std::string& displayName,
                       bool acceptedTerms, int64_t now) {
    PlayerRecord player;
    if (found) {
        player = *found;
        // An empty name keeps the stored one: a player stored as "Ann" who signs in with "" stays
        // "Ann".
        if (!displayName.empty()) player.displayName = displayName;
        // Unlike the name, this takes the value of the latest sign-in, so false replaces an
        // earlier true.
        player.acceptedTerms = acceptedTerms;
        player.lastSignInAt = now;
        // created_at and subject stay out of the update. The record returned is built in memory to
        // match the row and is not read back.
        Statement update(db, "UPDATE players SET display_name = ?, accepted_terms = ?, "
                             "last_sign_in_at = ? WHERE id = ?");
        update.Bind(1, player.displayName)
            .Bind(2, int64_t{player.acceptedTerms})
            .Bind(3, now)
            .Bind(4, player.id);
        update.Run();
    } else {
        // The id is made here rather than by the database, so that the caller gets it without
        // another query. Both times start out equal to now.
        player = PlayerRecord{
            "p_" + Bus::Crypto::RandomHex(12), subject, displayName, acceptedTerms, now, now};
        Statement insert(db, "INSERT INTO players (id, subject, display_name, accepted_terms, "
                             "created_at, last_sign_in_at) VALUES (?, ?, ?, ?, ?, ?)");
        insert.Bind(1, player.id)
            .Bind(2, subject)
            .Bind(3, displayName)
            .Bind(4, int64_t{acceptedTerms})
            .Bind(5, now)
            .Bind(6, now);
        insert.Run();
    }
    return player;
}

// The earlier grant of this token or of this order, or a new grant that also marks the order
// paid.
GrantResult GrantOnce(Connection& db, const GrantRecord& g, const std::string& storeOrderId) {
    // The token is looked up before the order. A repeat of the same purchase matches both, and has
    // to be answered AlreadyGranted; with the checks swapped it would come out as OrderPaid.
    // Either way the caller gets the grant stored earlier, not the one it passed in.
    if (auto earlier = GrantWhere(db, "purchase_token", g.purchaseToken)) {
        return GrantResult{GrantStatus::AlreadyGranted, *earlier};
    }
    // Reached only with a token not seen before: here a different purchase already paid for this
    // order.
    if (auto earlier = GrantWhere(db, "order_no", g.orderNo)) {
        return GrantResult{GrantStatus::OrderPaid, *earlier};
    }
    // Counted before the insert, since afterwards the new row would be included and the count
    // could never be 0. COUNT(*) without GROUP BY yields exactly one row, so the result of Step
    // needs no check.
    Statement earlierCount(db, "SELECT COUNT(*) FROM grants WHERE player_id = ?");
    earlierCount.Bind(1, g.playerId);
    earlierCount.Step();
    bool first = earlierCount.Int(0) == 0;
    // order_no refers to orders, and the pool turns foreign keys on, so the order must have been
    // added before it can be granted.
    Statement insert(db, "INSERT INTO grants (purchase_token, order_no, player_id, product_id, "
                         "reward, granted_at) VALUES (?, ?, ?, ?, ?, ?)");
    insert.Bind(1, g.purchaseToken)
        .Bind(2, g.orderNo)
        .Bind(3, g.playerId)
        .Bind(4, g.productId)
        .Bind(5, g.rewardJson)
        .Bind(6, g.grantedAt);
    insert.Run();
    // Shares the transaction of the insert, so no reader sees a grant whose order is still unpaid.
    // The status the order had is not looked at: 'created' and 'pending' both become 'paid'.
    Statement paid(db, "UPDATE orders SET status = 'paid', store_order_id = ?, updated_at = ? "
                       "WHERE order_no = ?");
    paid.Bind(1, storeOrderId).Bind(2, g.grantedAt).Bind(3, g.orderNo);
    paid.Run();
    return GrantResult{GrantStatus::Granted, g, first};
}

// Checks and records one use of the code by the player.
RedeemResult RedeemOnce(Connection& db, const std::string& code, const std::string& playerId,
                        int64_t now) {
    // The checks and the two writes below rely on the caller holding the writer connection: no
    // other redemption in this process can come between reading uses and raising it.
    Statement find(db, "SELECT code, reward, max_uses, expires_at, uses, created_at FROM codes "
                       "WHERE code = ?");
    find.Bind(1, code);
    if (!find.Step()) return RedeemResult{RedeemStatus::NotFound, ""};
    CodeRecord c = ReadCode(find);
    // Asked before expiry and use limit, so a player who already used the code hears
    // AlreadyRedeemed even when it has since expired or run out.
    Statement mine(db, "SELECT 1 FROM redemptions WHERE code = ? AND player_id = ?");
    mine.Bind(1, c.code).Bind(2, playerId);
    if (mine.Step()) return RedeemResult{RedeemStatus::AlreadyRedeemed, ""};
    // An expires_at of 0 means no expiry. The end itself is already too late: with expires_at
    // 1000, a redemption at 999 passes and one at 1000 is Expired.
    if (c.expiresAt > 0 && now >= c.expiresAt) return RedeemResult{RedeemStatus::Expired, ""};
    // A max_uses of 0 means no limit. With max_uses 3, a code with uses 2 is still granted and
    // goes to 3; the next player gets UsedUp.
    if (c.maxUses > 0 && c.uses >= c.maxUses) return RedeemResult{RedeemStatus::UsedUp, ""};
    // The primary key on code and player_id backs the check above: a second row for the same pair
    // cannot be stored.
    Statement record(db, "INSERT INTO redemptions (code, player_id, redeemed_at) VALUES (?, ?, ?)");
    record.Bind(1, c.code).Bind(2, playerId).Bind(3, now);
    record.Run();
    // uses repeats what the rows in redemptions add up to, so both have to change in the same
    // transaction.
    Statement count(db, "UPDATE codes SET uses = uses + 1 WHERE code = ?");
    count.Bind(1, c.code);
    count.Run();
    return RedeemResult{RedeemStatus::Redeemed, c.rewardJson};
}

// Databases made before "schema_version" existed kept their version in PRAGMA user_version.
int RecordedVersion(Connection& c) {
    // The catalogue is asked first because selecting from a table that does not exist would fail.
    Statement table(c, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND "
                       "name = 'schema_version'");
    // A new, empty file has user_version 0 and so gets every migration from the first on.
    if (!table.Step()) return std::stoi(c.Pragma("user_version"));
    // MAX over an empty table gives NULL, which COALESCE turns into 0.
    Statement version(c, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    version.Step();
    return static_cast<int>(version.Int(0));
}

// In one IMMEDIATE transaction, so that two processes opening the file at once take turns.
void Migrate(Connection& c, const std::filesystem::path& file, int64_t now) {
    Transaction tx(c, Transaction::Immediate);
    // Read inside the transaction: a process that had to wait for another one's migration then
    // sees the versions it recorded and finds nothing pending.
    int current = RecordedVersion(c);
    // Throws for a database newer than kMigrations before anything has been written, so such a
    // file stays as it was.
    auto pending = PendingMigrations(kMigrations, current, file.string());
    c.Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, "
           "applied_at INTEGER NOT NULL)");
    // Carries a version known only from user_version over into the table: at 2, row 2 is inserted
    // here and steps 3 and 4 follow below. When the table already holds the version, OR IGNORE
    // keeps the row and its original applied_at.
    if (current > 0) {
        Statement legacy(c, "INSERT OR IGNORE INTO schema_version (version, applied_at) "
                            "VALUES (?, ?)");
        legacy.Bind(1, int64_t{current}).Bind(2, now);
        legacy.Run();
    }
    // A step and its record commit together. If one step fails, none of this run's steps remain,
    // and the next start begins again from the same version.
    for (const Migration& step : pending) {
        c.Exec(step.sql);
        Statement record(c, "INSERT INTO schema_version (version, applied_at) VALUES (?, ?)");
        record.Bind(1, int64_t{step.version}).Bind(2, now);
        record.Run();
    }
    tx.Commit();
}

} // namespace

std::unique_ptr<SqliteStore> SqliteStore::Open(const std::filesystem::path& file,
                                               std::string* error, int connections) {
    // Whole seconds since the epoch, taken once, so all migrations applied by this start carry the
    // same applied_at.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
                   .count();
    // The lambda may capture by reference because the pool calls it before Open returns. An
    // exception from Migrate ends up as text in *error, with nullptr as the result.
    auto pool = SqlitePool::Open(
        file, connections, [&](Connection& c) { Migrate(c, file, now); }, error);
    if (!pool) return nullptr;
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(pool)));
}

SqliteStore::~SqliteStore() = default;

// Runs a real query, so that a true means a reader could read the database. The lease waits for an
// idle reader without a time limit, so the answer can be late when all are busy.
bool SqliteStore::Answers() {
    try {
        auto db = pool_->Read();
        Statement s(*db, "SELECT count(*) FROM sqlite_master");
        return s.Step();
    } catch (const std::exception&) {
        return false;
    }
}

PlayerRecord SqliteStore::SignIn(const std::string& subject, const std::string& displayName,
                                 bool acceptedTerms, int64_t now, bool* isNew) {
    // Checked ahead of Run, so that refused text never takes a place in a batch.
    RefuseNul(subject, "subject");
    RefuseNul(displayName, "display name");
    PlayerRecord player;
    // Lookup and write form one queued write. Of two first sign-ins with the same subject, the
    // later one finds the row of the earlier and updates it instead of breaking the UNIQUE rule on
    // subject.
    commits_->Run([&](Connection& db) {
        std::optional<PlayerRecord> found;
        {
            // The inner block ends the lookup statement before SignInRow changes the same table.
            Statement find(db, std::string(kPlayerColumns) + " WHERE subject = ?");
            find.Bind(1, subject);
            if (find.Step()) found = ReadPlayer(find);
        }
        // isNew may be null when the caller does not care.
        if (isNew) *isNew = !found;
        player = SignInRow(db, found, subject, displayName, acceptedTerms, now);
    });
    return player;
}

std::vector<PlayerRecord> SqliteStore::Players() {
    auto db = pool_->Read();
    // created_at can be equal for several players; rowid then puts them in the order they were
    // inserted.
    Statement s(*db, std::string(kPlayerColumns) + " ORDER BY created_at, rowid");
    std::vector<PlayerRecord> out;
    while (s.Step())
        out.push_back(ReadPlayer(s));
    return out;
}

void SqliteStore::AddToken(const std::string& tokenHash, const std::string& playerId,
                           int64_t expiresAt, int64_t now) {
    commits_->Run([&](Connection& db) {
        // Clears out this player's expired tokens whenever a new one is added, so they do not pile
        // up. A token with expires_at equal to now counts as expired, which agrees with the strict
        // comparison in TokenPlayer.
        Statement expired(db, "DELETE FROM tokens WHERE player_id = ? AND expires_at <= ?");
        expired.Bind(1, playerId).Bind(2, now);
        expired.Run();
        Statement s(db, "INSERT INTO tokens (token_hash, player_id, expires_at) VALUES (?, ?, ?)");
        s.Bind(1, tokenHash).Bind(2, playerId).Bind(3, expiresAt);
        s.Run();
    });
    // Only after Run has returned, which means the row is committed. When Run throws, this is
    // skipped and memory never knows a token that the database lacks.
    tokens_.Remember(tokenHash, playerId, expiresAt);
}

std::optional<std::string> SqliteStore::TokenPlayer(const std::string& tokenHash, int64_t now) {
    // A hit needs no connection at all. A miss proves nothing, for instance after a restart, so
    // the table decides.
    if (auto player = tokens_.Find(tokenHash, now)) return player;
    auto db = pool_->Read();
    Statement s(*db, "SELECT player_id, expires_at FROM tokens WHERE token_hash = ? AND "
                     "expires_at > ?");
    s.Bind(1, tokenHash).Bind(2, now);
    if (!s.Step()) return std::nullopt;
    std::string player = s.Text(0);
    // Passes on the stored expiry along with the player, so that later lookups from memory can
    // still judge it against their own now.
    tokens_.Remember(tokenHash, player, s.Int(1));
    return player;
}

bool SqliteStore::AddOrder(const OrderRecord& o) {
    bool added = false;
    commits_->Run([&](Connection& db) {
        Statement s(db, "INSERT INTO orders (order_no, player_id, product_id, status, "
                        "store_order_id, recovered, created_at, updated_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        s.Bind(1, o.orderNo)
            .Bind(2, o.playerId)
            .Bind(3, o.productId)
            .Bind(4, o.status)
            .Bind(5, o.storeOrderId)
            .Bind(6, int64_t{o.recovered})
            .Bind(7, o.createdAt)
            .Bind(8, o.updatedAt);
        // order_no is the primary key, so a number already in use cannot get a second row; the
        // result of TryRun tells the caller whether this one was added.
        added = s.TryRun();
    });
    return added;
}

std::optional<OrderRecord> SqliteStore::FindOrder(const std::string& orderNo) {
    auto db = pool_->Read();
    Statement s(*db, std::string(kOrderColumns) + " WHERE order_no = ?");
    s.Bind(1, orderNo);
    if (!s.Step()) return std::nullopt;
    return ReadOrder(s);
}

std::vector<OrderRecord> SqliteStore::Orders() {
    auto db = pool_->Read();
    Statement s(*db, std::string(kOrderColumns) + " ORDER BY created_at, rowid");
    std::vector<OrderRecord> out;
    while (s.Step())
        out.push_back(ReadOrder(s));
    return out;
}

std::optional<OrderRecord> SqliteStore::FindRecoveredOrder(const std::string& playerId,
                                                           const std::string& storeOrderId) {
    auto db = pool_->Read();
    // Nothing in the schema makes store_order_id unique, so several rows can match. The fixed
    // order with LIMIT 1 picks the oldest each time, and recovered = 1 passes over orders that
    // merely carry the same store id.
    Statement s(*db, std::string(kOrderColumns) +
                         " WHERE player_id = ? AND store_order_id = ? AND recovered = 1 "
                         "ORDER BY created_at, rowid LIMIT 1");
    s.Bind(1, playerId).Bind(2, storeOrderId);
    if (!s.Step()) return std::nullopt;
    return ReadOrder(s);
}

void SqliteStore::MarkOrderPending(const std::string& orderNo, const std::string& storeOrderId,
                                   int64_t now) {
    commits_->Run([&](Connection& db) {
        // Only an order still in 'created' moves on. A late call cannot turn a paid order back to
        // pending or replace its store order id; for such an order, or an unknown one, it changes
        // no row and reports nothing.
        Statement s(db, "UPDATE orders SET status = 'pending', store_order_id = ?, updated_at = ? "
                        "WHERE order_no = ? AND status = 'created'");
        s.Bind(1, storeOrderId).Bind(2, now).Bind(3, orderNo);
        s.Run();
    });
}

GrantResult SqliteStore::Grant(const GrantRecord& g, const std::string& storeOrderId) {
    GrantResult result;
    // The lookups and the insert run as one write on the single writer, so the same token arriving
    // twice at once gives one Granted and one AlreadyGranted.
    commits_->Run([&](Connection& db) { result = GrantOnce(db, g, storeOrderId); });
    return result;
}

std::optional<GrantRecord> SqliteStore::FindGrantByToken(const std::string& purchaseToken) {
    auto db = pool_->Read();
    return GrantWhere(*db, "purchase_token", purchaseToken);
}

std::optional<GrantRecord> SqliteStore::FindGrantByOrder(const std::string& orderNo) {
    auto db = pool_->Read();
    return GrantWhere(*db, "order_no", orderNo);
}

namespace {

// nullopt means no row for this key, which differs from a saved value that is empty.
std::optional<GameDataRecord> ReadGameData(Connection& db, const std::string& playerId,
                                           const std::string& key) {
    Statement s(db, "SELECT value, updated_at FROM game_data WHERE player_id = ? AND key = ?");
    s.Bind(1, playerId).Bind(2, key);
    if (!s.Step()) return std::nullopt;
    return GameDataRecord{s.Text(0), s.Int(1)};
}

void UpsertGameData(Connection& db, const std::string& playerId, const std::string& key,
                    const std::string& value, int64_t now) {
    // Keeps one row per player and key. The write that runs last wins: now is stored, not compared
    // with the updated_at already there. "excluded" is SQLite's name for the row that could not be
    // inserted.
    Statement s(db, "INSERT INTO game_data (player_id, key, value, updated_at) VALUES (?, ?, ?, ?) "
                    "ON CONFLICT (player_id, key) DO UPDATE SET value = excluded.value, "
                    "updated_at = excluded.updated_at");
    s.Bind(1, playerId).Bind(2, key).Bind(3, value).Bind(4, now);
    s.Run();
}

} // namespace

void SqliteStore::SaveGameData(const std::string& playerId, const std::string& key,
                               const std::string& value, int64_t now) {
    RefuseNul(key, "key");
    RefuseNul(value, "value");
    // Capturing by reference is fine here because Run does not return before the write is
    // finished.
    commits_->Run([&](Connection& db) { UpsertGameData(db, playerId, key, value, now); });
}

void SqliteStore::SaveGameData(const std::string& playerId, const std::string& key,
                               const std::string& value, int64_t now, Committed committed) {
    // Done on the caller's thread, so refused text is reported to the caller directly and not
    // through committed.
    RefuseNul(key, "key");
    RefuseNul(value, "value");
    // Everything is captured by value, since the caller's strings may be gone by the time the
    // batch runs. committed must hold a function: GroupCommit tells a handed-over write from a
    // waiting one by it. It is called on the thread that committed the batch, so it should not
    // block for long.
    commits_->Queue([playerId, key, value,
                     now](Connection& db) { UpsertGameData(db, playerId, key, value, now); },
                    std::move(committed));
}

std::optional<GameDataRecord> SqliteStore::LoadGameData(const std::string& playerId,
                                                        const std::string& key) {
    RefuseNul(key, "key");
    auto db = pool_->Read();
    return ReadGameData(*db, playerId, key);
}

std::optional<AccountHistory> SqliteStore::History(const std::string& playerId) {
    auto db = pool_->Read();
    // Declared after the lease and before the statements, so on every return the statements end
    // first, then the transaction, and only then does the connection go back to the pool. Nothing
    // is written, so there is no Commit.
    Transaction tx(*db, Transaction::Deferred); // one snapshot of the three reads
    AccountHistory history;
    {
        Statement player(*db, "SELECT created_at FROM players WHERE id = ?");
        player.Bind(1, playerId);
        // Tells an unknown player (nullopt) from a known one without purchases or codes, who gets
        // a history with empty lists.
        if (!player.Step()) return std::nullopt;
        history.createdAt = player.Int(0);
    }
    Statement grants(*db, "SELECT purchase_token, order_no, player_id, product_id, reward, "
                          "granted_at FROM grants WHERE player_id = ? ORDER BY granted_at");
    grants.Bind(1, playerId);
    while (grants.Step())
        history.grants.push_back(ReadGrant(grants));
    // redemptions keeps no copy of the reward, so it comes from the code's own row through the
    // join.
    Statement redeemed(*db, "SELECT codes.reward FROM redemptions JOIN codes USING (code) "
                            "WHERE redemptions.player_id = ? ORDER BY redemptions.redeemed_at");
    redeemed.Bind(1, playerId);
    while (redeemed.Step())
        history.redeemedRewards.push_back(redeemed.Text(0));
    return history;
}

bool SqliteStore::Flag(const FlagRecord& f, int64_t quietSeconds) {
    bool added = false;
    commits_->Run([&](Connection& db) {
        // Looks for a flag of this player inside the quiet time, the newest first. With
        // quietSeconds 3600 and a row at 10000, a flag at 13000 searches after 9400 and finds it;
        // one at 13600 searches after 10000, finds nothing and gets its own row.
        Statement recent(db, "SELECT rowid FROM flagged WHERE player_id = ? AND flagged_at > ? "
                             "ORDER BY flagged_at DESC, rowid DESC LIMIT 1");
        recent.Bind(1, f.playerId).Bind(2, f.at - quietSeconds);
        if (recent.Step()) {
            // Only the counter changes. flagged_at stays, so repeats do not stretch the quiet
            // time, and the code and summary of the repeat are dropped even when they differ from
            // the first.
            Statement repeat(db, "UPDATE flagged SET repeats = repeats + 1 WHERE rowid = ?");
            repeat.Bind(1, recent.Int(0));
            repeat.Run();
            added = false;
            // Leaves the lambda only; the transaction still commits the raised counter.
            return;
        }
        Statement insert(db, "INSERT INTO flagged (player_id, flagged_at, code, summary, repeats) "
                             "VALUES (?, ?, ?, ?, 0)");
        insert.Bind(1, f.playerId).Bind(2, f.at).Bind(3, f.code).Bind(4, f.summary);
        insert.Run();
        added = true;
    });
    return added;
}

std::vector<FlagRecord> SqliteStore::Flagged() {
    auto db = pool_->Read();
    Statement s(*db, "SELECT player_id, flagged_at, code, summary, repeats FROM flagged "
                     "ORDER BY flagged_at, rowid");
    std::vector<FlagRecord> out;
    while (s.Step())
        out.push_back(FlagRecord{s.Text(0), s.Int(1), s.Text(2), s.Text(3), s.Int(4)});
    return out;
}

std::vector<GameDataEntry> SqliteStore::PlayerGameData(const std::string& playerId) {
    auto db = pool_->Read();
    Statement s(*db, "SELECT key, value, updated_at FROM game_data WHERE player_id = ? "
                     "ORDER BY key");
    s.Bind(1, playerId);
    std::vector<GameDataEntry> out;
    while (s.Step())
        out.push_back(GameDataEntry{s.Text(0), GameDataRecord{s.Text(1), s.Int(2)}});
    return out;
}

bool SqliteStore::AddCode(const CodeRecord& c) {
    bool added = false;
    commits_->Run([&](Connection& db) {
        // uses starts at 0 whatever the record passed in says, as only RedeemOnce may raise it.
        Statement s(db, "INSERT INTO codes (code, reward, max_uses, expires_at, uses, created_at) "
                        "VALUES (?, ?, ?, ?, 0, ?)");
        s.Bind(1, c.code)
            .Bind(2, c.rewardJson)
            .Bind(3, c.maxUses)
            .Bind(4, c.expiresAt)
            .Bind(5, c.createdAt);
        added = s.TryRun();
    });
    return added;
}

std::vector<CodeRecord> SqliteStore::Codes() {
    auto db = pool_->Read();
    Statement s(*db, "SELECT code, reward, max_uses, expires_at, uses, created_at FROM codes "
                     "ORDER BY created_at, rowid");
    std::vector<CodeRecord> out;
    while (s.Step())
        out.push_back(ReadCode(s));
    return out;
}

RedeemResult SqliteStore::Redeem(const std::string& code, const std::string& playerId,
                                 int64_t now) {
    RefuseNul(code, "code");
    RedeemResult result;
    // A refusal such as Expired is an ordinary result and not an exception: the write then commits
    // without having changed a row.
    commits_->Run([&](Connection& db) { result = RedeemOnce(db, code, playerId, now); });
    return result;
}

size_t SqliteStore::AddLevelEvents(const std::vector<LevelEventRecord>& events) {
    // The whole list is checked before the first insert, so one refused event keeps all of them
    // out.
    for (const auto& e : events) {
        RefuseNul(e.eventId, "event id");
        RefuseNul(e.type, "event type");
    }
    size_t added = 0;
    commits_->Run([&](Connection& db) {
        // Needed because the lambda may run again after a failed shared transaction: three events
        // counted in the first run would otherwise come out as six.
        added = 0;
        for (const auto& e : events) {
            Statement s(db, kInsertLevelEvent);
            s.Bind(1, e.playerId)
                .Bind(2, e.eventId)
                .Bind(3, e.type)
                .Bind(4, e.level)
                .Bind(5, e.clientTime)
                .Bind(6, e.seconds)
                .Bind(7, e.moves)
                .Bind(8, e.toolsUsed)
                .Bind(9, e.receivedAt);
            s.Run();
            // An insert skipped as a duplicate changes 0 rows, so only new events count: five sent
            // with two already stored give 3. It must be read right after Run, before another
            // statement on this connection replaces the number.
            added += size_t(sqlite3_changes(db.Handle()));
        }
    });
    return added;
}

bool SqliteStore::DisableCode(const std::string& code, int64_t now) {
    RefuseNul(code, "code");
    bool found = false;
    commits_->Run([&](Connection& db) {
        // Brings the expiry forward to now but never moves it back. With now 500, an expires_at of
        // 0 or 900 becomes 500 and 300 stays 300. RedeemOnce treats the end itself as expired, so
        // the code stops working at once.
        Statement s(db, "UPDATE codes SET expires_at = CASE WHEN expires_at = 0 OR expires_at > ? "
                        "THEN ? ELSE expires_at END WHERE code = ?");
        s.Bind(1, now).Bind(2, now).Bind(3, code);
        s.Run();
        // SQLite counts each row the WHERE matched, even when its value stays the same. A code
        // that had already expired therefore still gives true, and false means there is no such
        // code.
        found = sqlite3_changes(db.Handle()) > 0;
    });
    return found;
}

std::vector<RedemptionRecord> SqliteStore::Redemptions() {
    auto db = pool_->Read();
    Statement s(*db, "SELECT code, player_id, redeemed_at FROM redemptions "
                     "ORDER BY redeemed_at, rowid");
    std::vector<RedemptionRecord> out;
    while (s.Step())
        out.push_back(RedemptionRecord{s.Text(0), s.Text(1), s.Int(2)});
    return out;
}

std::vector<GrantRecord> SqliteStore::Grants() {
    auto db = pool_->Read();
    Statement s(*db, "SELECT purchase_token, order_no, player_id, product_id, reward, granted_at "
                     "FROM grants ORDER BY granted_at, rowid");
    std::vector<GrantRecord> out;
    while (s.Step())
        out.push_back(ReadGrant(s));
    return out;
}

bool SqliteStore::AddOperator(const OperatorRecord& account) {
    RefuseNul(account.name, "operator name");
    bool added = false;
    commits_->Run([&](Connection& db) {
        Statement s(db, "INSERT INTO operators (name, password_hash, created_at) VALUES (?, ?, ?)");
        s.Bind(1, account.name).Bind(2, account.passwordHash).Bind(3, account.createdAt);
        // name is the primary key, so an existing operator keeps its row and its password hash.
        added = s.TryRun();
    });
    return added;
}

std::optional<OperatorRecord> SqliteStore::FindOperator(const std::string& name) {
    RefuseNul(name, "operator name");
    auto db = pool_->Read();
    Statement s(*db, "SELECT name, password_hash, created_at FROM operators WHERE name = ?");
    s.Bind(1, name);
    if (!s.Step()) return std::nullopt;
    return OperatorRecord{s.Text(0), s.Text(1), s.Int(2)};
}

void SqliteStore::AddAudit(const AuditRecord& r) {
    RefuseNul(r.operatorName, "operator name");
    RefuseNul(r.detail, "audit detail");
    commits_->Run([&](Connection& db) {
        // seq is left out so that SQLite assigns it; with AUTOINCREMENT a number is never used
        // twice.
        Statement s(db, "INSERT INTO audit (at, operator, action, detail) VALUES (?, ?, ?, ?)");
        s.Bind(1, r.at).Bind(2, r.operatorName).Bind(3, r.action).Bind(4, r.detail);
        s.Run();
    });
}

std::vector<AuditRecord> SqliteStore::AuditRecords() {
    auto db = pool_->Read();
    // By seq and not by at, which keeps the order of writing even when times are equal or the
    // clock was set back.
    Statement s(*db, "SELECT at, operator, action, detail FROM audit ORDER BY seq");
    std::vector<AuditRecord> out;
    while (s.Step())
        out.push_back(AuditRecord{s.Int(0), s.Text(1), s.Text(2), s.Text(3)});
    return out;
}

std::vector<DayCount> SqliteStore::ActivePlayersByDay() {
    auto db = pool_->Read();
    Statement s(*db, kActivePlayersByDaySql);
    std::vector<DayCount> out;
    // The first column is a day number from integer division by 86400: received_at 172799 falls on
    // day 1 and 172800 on day 2. Days without events have no row.
    while (s.Step())
        out.push_back(DayCount{s.Int(0), s.Int(1)});
    return out;
}

std::vector<LevelEventGroup> SqliteStore::LevelEventGroups() {
    auto db = pool_->Read();
    Statement s(*db, kLevelEventGroupsSql);
    std::vector<LevelEventGroup> out;
    // The positions follow kLevelEventGroupsSql, which both stores share, so a column added or
    // moved there has to be followed here too.
    while (s.Step())
        out.push_back(LevelEventGroup{s.Int(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4)});
    return out;
}

} // namespace tangle::server
