/*
 * Keeps players, tokens, orders, grants, saves, codes, level events, flags and the operators'
 * audit in PostgreSQL. Open has the pool migrate the database and prepare kStatements; after that
 * a method names a statement, binds its arguments in the order of $1, $2 and so on, and turns the
 * rows into records by column position. Statement text, column macros and row readers therefore
 * have to change together. Grants, redemptions and flags first lock a player's or code's row, so
 * that requests for the same one follow each other across servers. Token lookups ask the memory in
 * tokens_ before the database.
 */
#include "server/store/postgres/PostgresStore.h"

#include <algorithm>
#include <pqxx/nontransaction>
#include <pqxx/transaction>
#include <wire/Crypto.h>

#include "server/store/DatabaseLocation.h"
#include "server/store/LevelEventSql.h"
#include "server/store/postgres/PostgresSchema.h"

namespace tangle::server {

namespace {

// The order is the one PlayerFromRow reads by index. Further columns may only be appended after
// the macro, as "sign_in" does with "inserted" at index 6. The macros are string literals so that
// they join with the SQL around them.
#define PLAYER_COLUMNS "id, subject, display_name, accepted_terms, created_at, last_sign_in_at"
// Read by OrderFromRow, and also the order in which AddOrder binds its eight values, so a column
// moved here has to move in both.
#define ORDER_COLUMNS                                                                              \
    "order_no, player_id, product_id, status, store_order_id, recovered, created_at, updated_at"
// Read by GrantFromRow. "earlier_grant" appends a comparison after these six columns, which Grant
// reads at index 6.
#define GRANT_COLUMNS "purchase_token, order_no, player_id, product_id, reward, granted_at"
// Read by CodeFromRow. "add_code" writes a literal 0 for "uses", the fifth column, so its $5 goes
// to the sixth, "created_at".
#define CODE_COLUMNS "code, reward, max_uses, expires_at, uses, created_at"

// Every statement the store runs, prepared once on each connection.
const PreparedStatement kStatements[] = {
    // A new player, or the sign-in of a known one, in one statement; "inserted" tells which.
    {"sign_in", "INSERT INTO players (" PLAYER_COLUMNS ") VALUES ($1, $2, $3, $4, $5, $5) "
                "ON CONFLICT (subject) DO UPDATE SET "
                "display_name = CASE WHEN $3 = '' THEN players.display_name ELSE $3 END, "
                "accepted_terms = $4, last_sign_in_at = $5 "
                "RETURNING " PLAYER_COLUMNS ", (xmax = 0) AS inserted"},
    {"players", "SELECT " PLAYER_COLUMNS " FROM players ORDER BY created_at, seq"},
    {"add_token", "WITH expired AS (DELETE FROM tokens WHERE player_id = $2 AND expires_at <= $4) "
                  "INSERT INTO tokens (token_hash, player_id, expires_at) VALUES ($1, $2, $3)"},
    {"token_player",
     "SELECT player_id, expires_at FROM tokens WHERE token_hash = $1 AND expires_at > $2"},
    {"add_order", "INSERT INTO orders (" ORDER_COLUMNS ") VALUES ($1, $2, $3, $4, $5, $6, $7, $8) "
                  "ON CONFLICT DO NOTHING"},
    {"find_order", "SELECT " ORDER_COLUMNS " FROM orders WHERE order_no = $1"},
    {"orders", "SELECT " ORDER_COLUMNS " FROM orders ORDER BY created_at, seq"},
    {"find_recovered_order", "SELECT " ORDER_COLUMNS " FROM orders WHERE player_id = $1 AND "
                             "store_order_id = $2 AND recovered ORDER BY created_at, seq LIMIT 1"},
    {"mark_order_pending", "UPDATE orders SET status = 'pending', store_order_id = $2, "
                           "updated_at = $3 WHERE order_no = $1 AND status = 'created'"},
    // Grants of one player take turns on the player's row, so that only one can be the first.
    {"lock_player_for_grant", "SELECT EXISTS (SELECT 1 FROM grants WHERE player_id = $1) "
                              "FROM players WHERE id = $1 FOR UPDATE"},
    {"grant_by_token", "SELECT " GRANT_COLUMNS " FROM grants WHERE purchase_token = $1"},
    {"grant_by_order", "SELECT " GRANT_COLUMNS " FROM grants WHERE order_no = $1"},
    // The earlier grant of this token, else of this order.
    {"earlier_grant", "SELECT " GRANT_COLUMNS ", purchase_token = $1 FROM grants "
                      "WHERE purchase_token = $1 OR order_no = $2 "
                      "ORDER BY purchase_token = $1 DESC LIMIT 1"},
    // The unique purchase token and order number decide between servers granting at once: a
    // grant that lost inserts nothing and marks nothing paid.
    {"add_grant", "WITH added AS (INSERT INTO grants (" GRANT_COLUMNS ") "
                  "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING RETURNING order_no) "
                  "UPDATE orders SET status = 'paid', store_order_id = $7, updated_at = $6 "
                  "WHERE order_no IN (SELECT order_no FROM added)"},
    {"save_game_data", "INSERT INTO game_data (player_id, key, value, updated_at) "
                       "VALUES ($1, $2, $3, $4) ON CONFLICT (player_id, key) DO UPDATE SET "
                       "value = excluded.value, updated_at = excluded.updated_at"},
    {"load_game_data", "SELECT value, updated_at FROM game_data WHERE player_id = $1 AND key = $2"},
    {"player_created_at", "SELECT created_at FROM players WHERE id = $1"},
    {"player_grants",
     "SELECT " GRANT_COLUMNS " FROM grants WHERE player_id = $1 ORDER BY granted_at"},
    {"player_redeemed_rewards",
     "SELECT codes.reward FROM redemptions JOIN codes USING (code) "
     "WHERE redemptions.player_id = $1 ORDER BY redemptions.redeemed_at"},
    // Refusals of one account take turns on its row, so that one of them is the first.
    {"lock_player_for_flag", "SELECT 1 FROM players WHERE id = $1 FOR UPDATE"},
    {"recent_flag", "SELECT seq FROM flagged WHERE player_id = $1 AND flagged_at > $2 "
                    "ORDER BY flagged_at DESC, seq DESC LIMIT 1"},
    {"repeat_flag", "UPDATE flagged SET repeats = repeats + 1 WHERE seq = $1"},
    {"add_flag", "INSERT INTO flagged (player_id, flagged_at, code, summary) "
                 "VALUES ($1, $2, $3, $4)"},
    {"flagged", "SELECT player_id, flagged_at, code, summary, repeats FROM flagged "
                "ORDER BY flagged_at, seq"},
    {"player_game_data",
     "SELECT key, value, updated_at FROM game_data WHERE player_id = $1 ORDER BY key"},
    {"add_code", "INSERT INTO codes (" CODE_COLUMNS ") VALUES ($1, $2, $3, $4, 0, $5) "
                 "ON CONFLICT DO NOTHING"},
    {"codes", "SELECT " CODE_COLUMNS " FROM codes ORDER BY created_at, seq"},
    // Redemptions of one code take turns on its row, so its limit holds over all servers.
    {"lock_code", "SELECT " CODE_COLUMNS " FROM codes WHERE code = $1 FOR UPDATE"},
    {"redeemed_by", "SELECT 1 FROM redemptions WHERE code = $1 AND player_id = $2"},
    {"add_redemption",
     "INSERT INTO redemptions (code, player_id, redeemed_at) VALUES ($1, $2, $3)"},
    {"count_use", "UPDATE codes SET uses = uses + 1 WHERE code = $1"},
    // A batch in one statement: the arrays are the events' columns, in order.
    {"add_level_events",
     "INSERT INTO level_events (player_id, event_id, type, level, client_time, seconds, moves, "
     "tools_used, received_at) SELECT * FROM unnest($1::text[], $2::text[], $3::text[], "
     "$4::bigint[], $5::bigint[], $6::bigint[], $7::bigint[], $8::bigint[], $9::bigint[]) "
     "ON CONFLICT (player_id, event_id) DO NOTHING"},
    {"level_event_groups", kLevelEventGroupsSql},
    {"active_players_by_day", kActivePlayersByDaySql},
    {"disable_code", "UPDATE codes SET expires_at = CASE WHEN expires_at = 0 OR expires_at > $2 "
                     "THEN $2 ELSE expires_at END WHERE code = $1"},
    {"redemptions", "SELECT code, player_id, redeemed_at FROM redemptions "
                    "ORDER BY redeemed_at, code, player_id"},
    {"grants", "SELECT " GRANT_COLUMNS " FROM grants ORDER BY granted_at, order_no"},
    {"add_operator", "INSERT INTO operators (name, password_hash, created_at) VALUES ($1, $2, $3) "
                     "ON CONFLICT DO NOTHING"},
    {"find_operator", "SELECT name, password_hash, created_at FROM operators WHERE name = $1"},
    {"add_audit", "INSERT INTO audit (at, operator, action, detail) VALUES ($1, $2, $3, $4)"},
    {"audit", "SELECT at, operator, action, detail FROM audit ORDER BY seq"},
};

// Reads the first six columns and ignores what follows them. The conversions throw on a null,
// which the NOT NULL columns of the table rule out.
PlayerRecord PlayerFromRow(const pqxx::row& r) {
    return PlayerRecord{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(),
                        r[3].as<bool>(),        r[4].as<int64_t>(),     r[5].as<int64_t>()};
}

// Index 5 is the "recovered" flag between the texts and the two times; the fields of OrderRecord
// are filled in the same order as ORDER_COLUMNS.
OrderRecord OrderFromRow(const pqxx::row& r) {
    return OrderRecord{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(),
                       r[3].as<std::string>(), r[4].as<std::string>(), r[5].as<bool>(),
                       r[6].as<int64_t>(),     r[7].as<int64_t>()};
}

// Also used on rows with a seventh column, which it leaves to the caller.
GrantRecord GrantFromRow(const pqxx::row& r) {
    return GrantRecord{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<std::string>(),
                       r[3].as<std::string>(), r[4].as<std::string>(), r[5].as<int64_t>()};
}

// Index 4 is the number of uses so far, which Redeem compares with the limit at index 2.
CodeRecord CodeFromRow(const pqxx::row& r) {
    return CodeRecord{r[0].as<std::string>(), r[1].as<std::string>(), r[2].as<int64_t>(),
                      r[3].as<int64_t>(),     r[4].as<int64_t>(),     r[5].as<int64_t>()};
}

// An array literal for one array parameter (this libpqxx binds no containers): every element
// quoted, with its quotes and backslashes escaped.
std::string ArrayLiteral(const std::vector<std::string>& values) {
    // The values a"b and c become {"a\"b","c"}. Because of the quotes an empty string stays an
    // empty element, a comma inside a value does not split it, and the word NULL stays text
    // instead of becoming a null.
    std::string out = "{";
    for (const auto& value : values) {
        // More than the opening brace means an element was written before. This holds after an
        // empty first value too, since its two quotes are already there.
        if (out.size() > 1) out += ',';
        out += '"';
        for (char c : value) {
            if (c == '"' || c == '\\') out += '\\';
            out += c;
        }
        out += '"';
    }
    return out + "}";
}

// Numbers need no quotes: 5 and -3 become {5,-3}, and an empty list becomes {}.
std::string ArrayLiteral(const std::vector<int64_t>& values) {
    std::string out = "{";
    for (int64_t value : values)
        out += (out.size() > 1 ? "," : "") + std::to_string(value);
    return out + "}";
}

// Record has to be named by the caller, since it appears in no argument. No rows gives nullopt;
// rows after the first are ignored, so a statement that can match several must order them itself.
template <class Record, class Read>
std::optional<Record> FirstRow(const pqxx::result& rows, Read read) {
    if (rows.empty()) return std::nullopt;
    return read(rows[0]);
}

// Keeps the order the database sent. The records hold their own copies of the values, so the
// callers may pass a temporary result that is gone when the statement ends.
template <class Record, class Read>
std::vector<Record> AllRows(const pqxx::result& rows, Read read) {
    std::vector<Record> out;
    out.reserve(rows.size());
    for (pqxx::result::size_type i = 0; i < rows.size(); ++i)
        out.push_back(read(rows[i]));
    return out;
}

} // namespace

// A view of the static array, not a copy. The pool keeps such a view too and reads it whenever it
// makes a connection, so the statements have to live as long as the program.
std::span<const PreparedStatement> PostgresStore::Statements() {
    return kStatements;
}

// Migration runs inside the pool's Open, on its first connection and before the statements are
// prepared, because they name tables the migrations create. When connecting, migrating or
// preparing fails, the pool fills *error and this returns null.
std::unique_ptr<PostgresStore> PostgresStore::Open(const std::string& url, std::string* error,
                                                   int connections) {
    // The name that MigratePostgres may put into an error message, so it is made from the URL
    // without its password. The lambda refers to it only while the pool opens.
    std::string described = RedactDatabaseUrl(url);
    auto pool = PostgresPool::Open(
        url, connections, kStatements, [&](pqxx::connection& c) { MigratePostgres(c, described); },
        error);
    if (!pool) return nullptr;
    return std::unique_ptr<PostgresStore>(new PostgresStore(std::move(pool)));
}

PostgresStore::~PostgresStore() = default;

// Reads and single-statement writes run outside a transaction, in one round trip each; a read
// is run again on a fresh connection when the connection broke, a write is not (it may have
// been done: the caller hears StoreUnavailable). Writes of several statements run in one
// transaction, which a lost connection rolls back, so it may safely run again.

PlayerRecord PostgresStore::SignIn(const std::string& subject, const std::string& displayName,
                                   bool acceptedTerms, int64_t now, bool* isNew) {
    // PostgreSQL text cannot hold a zero byte, so text from outside is checked before a connection
    // is taken.
    RefuseNul(subject, "subject");
    RefuseNul(displayName, "display name");
    PlayerRecord player;
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        // The upsert returns one row in both cases, as exec_prepared1 demands. The random id is
        // used only for a new subject; a known one keeps its id and its created_at. Signing in at
        // 100 and again at 250 leaves created_at 100 and last_sign_in_at 250. An empty display
        // name keeps the stored one.
        auto row = tx.exec_prepared1("sign_in", "p_" + Bus::Crypto::RandomHex(12), subject,
                                     displayName, acceptedTerms, now);
        player = PlayerFromRow(row);
        // The system column xmax is 0 in a freshly inserted row and not in one that the conflict
        // branch locked and updated.
        if (isNew) *isNew = row[6].as<bool>();
    });
    return player;
}

// Goes through Run, so a connection lost to a restart is replaced and tried again before the
// answer is false. It borrows from the same pool as the other calls and waits while all
// connections are lent out.
bool PostgresStore::Answers() {
    try {
        pool_->Run([](pqxx::connection& c) { pqxx::nontransaction(c).exec("SELECT 1"); });
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Oldest first; seq decides between players created in the same second. The list is assigned
// whole, so a repeated run replaces it and cannot add rows twice.
std::vector<PlayerRecord> PostgresStore::Players() {
    std::vector<PlayerRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out =
            AllRows<PlayerRecord>(pqxx::nontransaction(c).exec_prepared("players"), PlayerFromRow);
    });
    return out;
}

// The same statement deletes this player's tokens that have expired by `now`, so old ones go away
// at the next sign-in without a cleanup job. A player id without a row in players breaks the
// foreign key and throws.
void PostgresStore::AddToken(const std::string& tokenHash, const std::string& playerId,
                             int64_t expiresAt, int64_t now) {
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        tx.exec_prepared("add_token", tokenHash, playerId, expiresAt, now);
    });
    // Only after the insert has succeeded: RunOnce throws otherwise, and a token the database
    // never confirmed must not be accepted from memory.
    tokens_.Remember(tokenHash, playerId, expiresAt);
}

// A miss in memory, as after a restart or for a token another server added, falls through to the
// database. A token expiring at 500 is found there at 499 and no longer at 500.
std::optional<std::string> PostgresStore::TokenPlayer(const std::string& tokenHash, int64_t now) {
    if (auto player = tokens_.Find(tokenHash, now)) return player;
    std::optional<std::string> player;
    pool_->Run([&](pqxx::connection& c) {
        auto rows = pqxx::nontransaction(c).exec_prepared("token_player", tokenHash, now);
        // Unknown and expired tokens look the same to the caller. They are not remembered, so that
        // a token added later by another server is found.
        if (rows.empty()) return;
        player = rows[0][0].as<std::string>();
        tokens_.Remember(tokenHash, *player, rows[0][1].as<int64_t>());
    });
    return player;
}

// False means the order number is taken and the stored order was left as it was. The conflict
// clause covers only unique keys: an unknown player still throws.
bool PostgresStore::AddOrder(const OrderRecord& o) {
    bool added = false;
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        auto rows = tx.exec_prepared("add_order", o.orderNo, o.playerId, o.productId, o.status,
                                     o.storeOrderId, o.recovered, o.createdAt, o.updatedAt);
        added = rows.affected_rows() == 1;
    });
    return added;
}

// The order number is the primary key, so there is one row or none.
std::optional<OrderRecord> PostgresStore::FindOrder(const std::string& orderNo) {
    std::optional<OrderRecord> order;
    pool_->Run([&](pqxx::connection& c) {
        order = FirstRow<OrderRecord>(pqxx::nontransaction(c).exec_prepared("find_order", orderNo),
                                      OrderFromRow);
    });
    return order;
}

// Sorted by creation time, then by seq for orders of the same second.
std::vector<OrderRecord> PostgresStore::Orders() {
    std::vector<OrderRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<OrderRecord>(pqxx::nontransaction(c).exec_prepared("orders"), OrderFromRow);
    });
    return out;
}

// The index on recovered orders is not unique, so several may match; the statement picks the
// oldest, which keeps the answer the same on each call.
std::optional<OrderRecord> PostgresStore::FindRecoveredOrder(const std::string& playerId,
                                                             const std::string& storeOrderId) {
    std::optional<OrderRecord> order;
    pool_->Run([&](pqxx::connection& c) {
        order = FirstRow<OrderRecord>(
            pqxx::nontransaction(c).exec_prepared("find_recovered_order", playerId, storeOrderId),
            OrderFromRow);
    });
    return order;
}

// The statement changes only an order that is still 'created', so a late call cannot turn a paid
// order back to pending. A call for an unknown or further advanced order changes nothing and is
// not reported.
void PostgresStore::MarkOrderPending(const std::string& orderNo, const std::string& storeOrderId,
                                     int64_t now) {
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        tx.exec_prepared("mark_order_pending", orderNo, storeOrderId, now);
    });
}

// Locks the player's row, looks for an earlier grant of this token or order, then inserts the
// grant and marks the order paid in one statement. A caller who got StoreUnavailable because the
// commit was in doubt may call again with the same token: if the grant was stored, the answer is
// AlreadyGranted with the stored record.
GrantResult PostgresStore::Grant(const GrantRecord& g, const std::string& storeOrderId) {
    GrantResult result;
    pool_->Run([&](pqxx::connection& c) {
        pqxx::work tx(c);
        auto player = tx.exec_prepared("lock_player_for_grant", g.playerId);
        bool first = player.empty() || !player[0][0].as<bool>();
        // A statement of its own after the lock, so it sees a grant committed by the request that
        // held the lock before. It is also called again when the insert meets a conflict.
        auto earlier = [&]() -> std::optional<GrantResult> {
            auto rows = tx.exec_prepared("earlier_grant", g.purchaseToken, g.orderNo);
            if (rows.empty()) return std::nullopt;
            // The column appended after the six of the grant. The statement sorts a token match
            // first: if the token was granted for order A and the request names order B, paid with
            // another token, both rows match and the token's row decides, giving AlreadyGranted.
            // Only a match by order alone gives OrderPaid.
            bool byToken = rows[0][6].as<bool>();
            return GrantResult{byToken ? GrantStatus::AlreadyGranted : GrantStatus::OrderPaid,
                               GrantFromRow(rows[0])};
        };
        if (auto found = earlier()) {
            result = *found;
            // Leaving without a commit rolls back, which here only releases the player's row.
            return;
        }
        // The order is updated only if the grant row was inserted, so zero changed rows means a
        // conflict on token or order number. An order number that does not exist breaks the
        // foreign key and throws instead.
        auto paid = tx.exec_prepared("add_grant", g.purchaseToken, g.orderNo, g.playerId,
                                     g.productId, g.rewardJson, g.grantedAt, storeOrderId);
        if (paid.affected_rows() == 0) {
            // Another player's request granted this token or order a moment ago; its row is
            // committed (the insert waited for it), so this statement sees it.
            auto found = earlier();
            // The pool passes this exception on to the caller and does not run the work again.
            if (!found) throw std::runtime_error("grant conflict without an earlier grant");
            result = *found;
            return;
        }
        tx.commit();
        // Set after the commit, so a rolled back or doubtful attempt is never reported as Granted.
        result = GrantResult{GrantStatus::Granted, g, first};
    });
    return result;
}

// The purchase token is the primary key of grants, so at most one row matches.
std::optional<GrantRecord> PostgresStore::FindGrantByToken(const std::string& purchaseToken) {
    std::optional<GrantRecord> grant;
    pool_->Run([&](pqxx::connection& c) {
        grant = FirstRow<GrantRecord>(
            pqxx::nontransaction(c).exec_prepared("grant_by_token", purchaseToken), GrantFromRow);
    });
    return grant;
}

// The order number is unique in grants: an order is granted once, whatever the token.
std::optional<GrantRecord> PostgresStore::FindGrantByOrder(const std::string& orderNo) {
    std::optional<GrantRecord> grant;
    pool_->Run([&](pqxx::connection& c) {
        grant = FirstRow<GrantRecord>(
            pqxx::nontransaction(c).exec_prepared("grant_by_order", orderNo), GrantFromRow);
    });
    return grant;
}

// Inserts the save or overwrites the one under the same player and key. The times are not
// compared, so the statement that runs last wins even if its `now` is older. The table has no
// reference to players, so an id without a player row is stored as well.
void PostgresStore::SaveGameData(const std::string& playerId, const std::string& key,
                                 const std::string& value, int64_t now) {
    RefuseNul(key, "key");
    RefuseNul(value, "value");
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        tx.exec_prepared("save_game_data", playerId, key, value, now);
    });
}

// Nullopt means nothing was saved under the key; a saved empty value comes back as a record.
std::optional<GameDataRecord> PostgresStore::LoadGameData(const std::string& playerId,
                                                          const std::string& key) {
    RefuseNul(key, "key");
    std::optional<GameDataRecord> data;
    pool_->Run([&](pqxx::connection& c) {
        data = FirstRow<GameDataRecord>(
            pqxx::nontransaction(c).exec_prepared("load_game_data", playerId, key),
            [](const pqxx::row& r) {
                return GameDataRecord{r[0].as<std::string>(), r[1].as<int64_t>()};
            });
    });
    return data;
}

// Nullopt means there is no such player, while a player without grants and redemptions gets a
// history with empty lists.
std::optional<AccountHistory> PostgresStore::History(const std::string& playerId) {
    std::optional<AccountHistory> history;
    pool_->Run([&](pqxx::connection& c) {
        history.reset();
        // One snapshot of the three reads.
        pqxx::transaction<pqxx::repeatable_read, pqxx::read_only> tx(c);
        auto player = tx.exec_prepared("player_created_at", playerId);
        if (player.empty()) return;
        // Filled apart and moved out only after the last read, so an attempt that breaks off
        // halfway leaves no partial history.
        AccountHistory found;
        found.createdAt = player[0][0].as<int64_t>();
        found.grants =
            AllRows<GrantRecord>(tx.exec_prepared("player_grants", playerId), GrantFromRow);
        found.redeemedRewards =
            AllRows<std::string>(tx.exec_prepared("player_redeemed_rewards", playerId),
                                 [](const pqxx::row& r) { return r[0].as<std::string>(); });
        history = std::move(found);
    });
    return history;
}

// Adds a row for the first refusal in a quiet period and counts later ones on that row. Repeating
// changes neither its time nor its code and summary, so the period runs from the first refusal:
// with 3600 quiet seconds and a row at 10000, one at 13000 is counted there and one at 13600 gets
// a new row.
bool PostgresStore::Flag(const FlagRecord& f, int64_t quietSeconds) {
    bool added = false;
    pool_->Run([&](pqxx::connection& c) {
        pqxx::work tx(c);
        // The result is not needed, only the lock. The search below is a separate statement, so it
        // sees a row that the previous holder of the lock committed.
        tx.exec_prepared("lock_player_for_flag", f.playerId);
        auto recent = tx.exec_prepared("recent_flag", f.playerId, f.at - quietSeconds);
        if (recent.empty()) {
            tx.exec_prepared("add_flag", f.playerId, f.at, f.code, f.summary);
        } else {
            // The table has no primary key; seq, numbered by the database, picks out the one row.
            tx.exec_prepared("repeat_flag", recent[0][0].as<int64_t>());
        }
        tx.commit();
        // True only when a new row was committed, not when an older one was counted up.
        added = recent.empty();
    });
    return added;
}

std::vector<FlagRecord> PostgresStore::Flagged() {
    std::vector<FlagRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<FlagRecord>(pqxx::nontransaction(c).exec_prepared("flagged"),
                                  [](const pqxx::row& r) {
                                      return FlagRecord{r[0].as<std::string>(), r[1].as<int64_t>(),
                                                        r[2].as<std::string>(),
                                                        r[3].as<std::string>(), r[4].as<int64_t>()};
                                  });
    });
    return out;
}

// Sorted by key; a player without saves gets an empty list.
std::vector<GameDataEntry> PostgresStore::PlayerGameData(const std::string& playerId) {
    std::vector<GameDataEntry> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<GameDataEntry>(
            pqxx::nontransaction(c).exec_prepared("player_game_data", playerId),
            [](const pqxx::row& r) {
                return GameDataEntry{r[0].as<std::string>(),
                                     GameDataRecord{r[1].as<std::string>(), r[2].as<int64_t>()}};
            });
    });
    return out;
}

// A new code starts with 0 uses whatever the record says. False means the code exists, and its
// reward and limits stay as they were.
bool PostgresStore::AddCode(const CodeRecord& code) {
    bool added = false;
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        auto rows = tx.exec_prepared("add_code", code.code, code.rewardJson, code.maxUses,
                                     code.expiresAt, code.createdAt);
        added = rows.affected_rows() == 1;
    });
    return added;
}

// Includes expired and used-up codes, since the statement filters nothing.
std::vector<CodeRecord> PostgresStore::Codes() {
    std::vector<CodeRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<CodeRecord>(pqxx::nontransaction(c).exec_prepared("codes"), CodeFromRow);
    });
    return out;
}

// Holds the code's row from the first read to the commit, so the uses read here cannot change
// before they are counted up. Each refusal leaves without a commit, which writes nothing and frees
// the row.
RedeemResult PostgresStore::Redeem(const std::string& code, const std::string& playerId,
                                   int64_t now) {
    RefuseNul(code, "code");
    RedeemResult result;
    pool_->Run([&](pqxx::connection& c) {
        pqxx::work tx(c);
        auto found = FirstRow<CodeRecord>(tx.exec_prepared("lock_code", code), CodeFromRow);
        if (!found) {
            result = RedeemResult{RedeemStatus::NotFound, ""};
        } else if (!tx.exec_prepared("redeemed_by", code, playerId).empty()) {
            // Asked before expiry and limit, so a player who has redeemed the code hears this even
            // after it expired or ran out.
            result = RedeemResult{RedeemStatus::AlreadyRedeemed, ""};
        } else if (found->expiresAt > 0 && now >= found->expiresAt) {
            // 0 means the code does not expire. Otherwise it ends in the very second named: with
            // 500, a request at 499 passes and one at 500 does not.
            result = RedeemResult{RedeemStatus::Expired, ""};
        } else if (found->maxUses > 0 && found->uses >= found->maxUses) {
            // 0 means no limit. With a limit of 3, a request that reads 2 uses passes and raises
            // them to 3; the next one is refused.
            result = RedeemResult{RedeemStatus::UsedUp, ""};
        } else {
            // This row and the raised count are committed together, so the count matches the
            // redemptions stored. The primary key on code and player backs the check above.
            tx.exec_prepared("add_redemption", code, playerId, now);
            tx.exec_prepared("count_use", code);
            tx.commit();
            result = RedeemResult{RedeemStatus::Redeemed, found->rewardJson};
        }
    });
    return result;
}

// Turns the events into nine arrays, one for each column, and inserts them with a single statement
// however many there are.
size_t PostgresStore::AddLevelEvents(const std::vector<LevelEventRecord>& events) {
    // Nothing to insert, so no connection is borrowed.
    if (events.empty()) return 0;
    std::vector<std::string> players, ids, types;
    std::vector<int64_t> levels, clientTimes, seconds, moves, tools, received;
    for (const auto& e : events) {
        RefuseNul(e.eventId, "event id");
        RefuseNul(e.type, "event type");
        // Each event adds one element to each of the nine lists. They must stay equally long:
        // unnest fills a shorter one with nulls, which the NOT NULL columns refuse, and then the
        // whole batch fails.
        players.push_back(e.playerId);
        ids.push_back(e.eventId);
        types.push_back(e.type);
        levels.push_back(e.level);
        clientTimes.push_back(e.clientTime);
        seconds.push_back(e.seconds);
        moves.push_back(e.moves);
        tools.push_back(e.toolsUsed);
        received.push_back(e.receivedAt);
    }
    size_t added = 0;
    // One statement: a batch lost with its connection was not stored, or was stored whole and
    // is not stored twice when the client sends it again, so it is safe to run again.
    pool_->Run([&](pqxx::connection& c) {
        // The arrays are matched by position to the column list of the INSERT, so a swap of two
        // number arrays would be stored without an error.
        auto rows = pqxx::nontransaction(c).exec_prepared(
            "add_level_events", ArrayLiteral(players), ArrayLiteral(ids), ArrayLiteral(types),
            ArrayLiteral(levels), ArrayLiteral(clientTimes), ArrayLiteral(seconds),
            ArrayLiteral(moves), ArrayLiteral(tools), ArrayLiteral(received));
        // Counts only new rows: of five events with two already stored, three are added. An event
        // that comes twice in one batch is stored and counted once.
        added = size_t(rows.affected_rows());
    });
    return added;
}

// Ends a code by moving its expiry to `now`, but never later than it was: at 700, an expiry of 0
// or 900 becomes 700 and one of 400 stays. Redeem refuses from that same second on, and earlier
// redemptions remain.
bool PostgresStore::DisableCode(const std::string& code, int64_t now) {
    RefuseNul(code, "code");
    bool found = false;
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        // A row counts as affected even if its expiry keeps its value, so an already expired code
        // still gives true; false means there is no such code.
        found = tx.exec_prepared("disable_code", code, now).affected_rows() > 0;
    });
    return found;
}

// Sorted by time, with code and player id deciding ties, so that the list comes out the same on
// each call.
std::vector<RedemptionRecord> PostgresStore::Redemptions() {
    std::vector<RedemptionRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<RedemptionRecord>(
            pqxx::nontransaction(c).exec_prepared("redemptions"), [](const pqxx::row& r) {
                return RedemptionRecord{r[0].as<std::string>(), r[1].as<std::string>(),
                                        r[2].as<int64_t>()};
            });
    });
    return out;
}

// Sorted by the time of the grant, then by order number, which is unique in this table.
std::vector<GrantRecord> PostgresStore::Grants() {
    std::vector<GrantRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<GrantRecord>(pqxx::nontransaction(c).exec_prepared("grants"), GrantFromRow);
    });
    return out;
}

// An existing name gives false and keeps its password hash, so this cannot be used to change a
// password.
bool PostgresStore::AddOperator(const OperatorRecord& account) {
    RefuseNul(account.name, "operator name");
    bool added = false;
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        added =
            tx.exec_prepared("add_operator", account.name, account.passwordHash, account.createdAt)
                .affected_rows() == 1;
    });
    return added;
}

// Returns the stored hash as it is; comparing it with a password is left to the caller.
std::optional<OperatorRecord> PostgresStore::FindOperator(const std::string& name) {
    RefuseNul(name, "operator name");
    std::optional<OperatorRecord> found;
    pool_->Run([&](pqxx::connection& c) {
        found = FirstRow<OperatorRecord>(
            pqxx::nontransaction(c).exec_prepared("find_operator", name), [](const pqxx::row& r) {
                return OperatorRecord{r[0].as<std::string>(), r[1].as<std::string>(),
                                      r[2].as<int64_t>()};
            });
    });
    return found;
}

// Appends a row. Nothing in it but the database's own number is unique, so running the insert
// twice would record the action twice; hence RunOnce.
void PostgresStore::AddAudit(const AuditRecord& r) {
    RefuseNul(r.operatorName, "operator name");
    RefuseNul(r.detail, "audit detail");
    pool_->RunOnce([&](pqxx::connection& c) {
        pqxx::nontransaction tx(c);
        tx.exec_prepared("add_audit", r.at, r.operatorName, r.action, r.detail);
    });
}

// Sorted by seq, the number the database gave on insert, not by time, so a server clock that was
// set back does not reorder the entries.
std::vector<AuditRecord> PostgresStore::AuditRecords() {
    std::vector<AuditRecord> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<AuditRecord>(
            pqxx::nontransaction(c).exec_prepared("audit"), [](const pqxx::row& r) {
                return AuditRecord{r[0].as<int64_t>(), r[1].as<std::string>(),
                                   r[2].as<std::string>(), r[3].as<std::string>()};
            });
    });
    return out;
}

// The statement's text is kActivePlayersByDaySql; its two columns must stay integers in the order
// of DayCount's fields.
std::vector<DayCount> PostgresStore::ActivePlayersByDay() {
    std::vector<DayCount> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<DayCount>(pqxx::nontransaction(c).exec_prepared("active_players_by_day"),
                                [](const pqxx::row& r) {
                                    return DayCount{r[0].as<int64_t>(), r[1].as<int64_t>()};
                                });
    });
    return out;
}

// Depends in the same way on the five columns of kLevelEventGroupsSql: text at index 1, integers
// in the others.
std::vector<LevelEventGroup> PostgresStore::LevelEventGroups() {
    std::vector<LevelEventGroup> out;
    pool_->Run([&](pqxx::connection& c) {
        out = AllRows<LevelEventGroup>(
            pqxx::nontransaction(c).exec_prepared("level_event_groups"), [](const pqxx::row& r) {
                return LevelEventGroup{r[0].as<int64_t>(), r[1].as<std::string>(),
                                       r[2].as<int64_t>(), r[3].as<int64_t>(), r[4].as<int64_t>()};
            });
    });
    return out;
}

} // namespace tangle::server
