// The server's storage, as one small interface: players, bearer tokens (by hash), orders
// and their grants, cloud saves, gift codes, level events,
// console operators and their audit trail. SQLite (SqliteStore) is the embedded
// default; PostgreSQL (PostgresStore) lets several servers share one database. Every operation is
// atomic, also across servers on one database, and safe to call from several threads at
// once. Times are Unix seconds.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/domain/LevelEvents.h"

namespace tangle::server {

// The database cannot be reached (down, restarting, connection lost). The operation wrote
// nothing, or (only when the connection broke during the commit) its outcome is unknown; it
// was not acknowledged, so the caller may try again.
struct StoreUnavailable : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct PlayerRecord {
    std::string id;
    std::string subject; // the identity provider's stable user id
    std::string displayName;
    bool acceptedTerms = false;
    int64_t createdAt = 0;
    int64_t lastSignInAt = 0;
};

struct OrderRecord {
    std::string orderNo;
    std::string playerId;
    std::string productId;
    std::string status; // "created", "pending" or "paid"
    std::string storeOrderId;
    bool recovered = false; // made by a recover request that named no order
    int64_t createdAt = 0;
    int64_t updatedAt = 0;
};

struct GrantRecord {
    std::string purchaseToken;
    std::string orderNo;
    std::string playerId;
    std::string productId;
    std::string rewardJson; // "null" when the product has no bonus
    int64_t grantedAt = 0;
};

struct GameDataRecord {
    std::string value;
    int64_t updatedAt = 0;
};

struct GameDataEntry {
    std::string key;
    GameDataRecord data;
};

struct CodeRecord {
    std::string code;
    std::string rewardJson;
    int64_t maxUses = 0;   // 0: unlimited
    int64_t expiresAt = 0; // 0: never
    int64_t uses = 0;
    int64_t createdAt = 0;
};

// What the server gave one account: when it was made, every purchase granted to it (product and
// bonus) and the reward of every gift code it redeemed.
struct AccountHistory {
    int64_t createdAt = 0;
    std::vector<GrantRecord> grants;
    std::vector<std::string> redeemedRewards; // reward JSON, one per redemption
};

// A snapshot the server refused to store for an account: the first refusal of a quiet spell,
// and how many more came within it.
struct FlagRecord {
    std::string playerId;
    int64_t at = 0;
    std::string code;    // the refusal's name, e.g. "snapshot_coins_unearned"
    std::string summary; // what was wrong, in a short line
    int64_t repeats = 0; // refusals after the first one within the spell
};

struct RedemptionRecord {
    std::string code;
    std::string playerId;
    int64_t redeemedAt = 0;
};

// A console operator: the name signed in with and the password's salted hash.
struct OperatorRecord {
    std::string name;
    std::string passwordHash;
    int64_t createdAt = 0;
};

// One thing an operator did (signed in, made or disabled a code, …): kept, never changed.
struct AuditRecord {
    int64_t at = 0;
    std::string operatorName;
    std::string action; // "sign_in", "code_created", …
    std::string detail;
};

// How many of something fell on one UTC day (days since 1970-01-01).
struct DayCount {
    int64_t day = 0;
    int64_t count = 0;
};

enum class RedeemStatus { Redeemed, NotFound, Expired, AlreadyRedeemed, UsedUp };

struct RedeemResult {
    RedeemStatus status = RedeemStatus::NotFound;
    std::string rewardJson;
};

enum class GrantStatus {
    Granted,        // recorded now
    AlreadyGranted, // this purchase token was granted before: the earlier grant
    OrderPaid,      // the order was paid by another purchase token: that grant
};

struct GrantResult {
    GrantStatus status = GrantStatus::Granted;
    GrantRecord grant;
    bool firstForPlayer = false; // a new grant that is the player's first
};

// PostgreSQL cannot keep a NUL in text and SQLite can: both stores refuse one in the text a
// player chooses (subject, display name, key, value, code), so the same input means the same
// thing on either. The API answers the refusal with a 400.
struct NulInText : std::invalid_argument {
    explicit NulInText(const char* field)
        : std::invalid_argument(std::string(field) + " holds a NUL byte") {}
};
inline void RefuseNul(const std::string& text, const char* field) {
    if (text.find('\0') != std::string::npos) throw NulInText(field);
}

class Store {
  public:
    virtual ~Store() = default;

    // Whether the database answers a small read now (the health probe); never throws.
    virtual bool Answers() = 0;

    // Finds the player of `subject` or creates one; *isNew tells which. Updates the display
    // name (when given), the terms flag and the sign-in time.
    virtual PlayerRecord SignIn(const std::string& subject, const std::string& displayName,
                                bool acceptedTerms, int64_t now, bool* isNew) = 0;
    virtual std::vector<PlayerRecord> Players() = 0;

    // Also forgets the player's tokens that have expired by `now`.
    virtual void AddToken(const std::string& tokenHash, const std::string& playerId,
                          int64_t expiresAt, int64_t now) = 0;
    // The player of a token that has not expired at `now`.
    virtual std::optional<std::string> TokenPlayer(const std::string& tokenHash, int64_t now) = 0;

    // False when the order number is taken.
    virtual bool AddOrder(const OrderRecord& order) = 0;
    virtual std::optional<OrderRecord> FindOrder(const std::string& orderNo) = 0;
    virtual std::vector<OrderRecord> Orders() = 0;
    // The order a recover request made for the store order id, if any.
    virtual std::optional<OrderRecord> FindRecoveredOrder(const std::string& playerId,
                                                          const std::string& storeOrderId) = 0;
    // Marks a created order as waiting for the store (a pending purchase).
    virtual void MarkOrderPending(const std::string& orderNo, const std::string& storeOrderId,
                                  int64_t now) = 0;
    // In one transaction: the earlier grant of this token or of this order, or a new grant
    // that also marks the order paid.
    virtual GrantResult Grant(const GrantRecord& grant, const std::string& storeOrderId) = 0;
    virtual std::optional<GrantRecord> FindGrantByToken(const std::string& purchaseToken) = 0;
    virtual std::optional<GrantRecord> FindGrantByOrder(const std::string& orderNo) = 0;

    virtual void SaveGameData(const std::string& playerId, const std::string& key,
                              const std::string& value, int64_t now) = 0;
    // The same without waiting for the commit, where the store can: `committed` is called once,
    // maybe on another thread, with nullptr once the save has committed or with what
    // SaveGameData would have thrown. A refused input (a NUL) throws here as there, and then
    // `committed` is never called. By default this saves at once and tells before it returns.
    using Committed = std::function<void(std::exception_ptr)>;
    virtual void SaveGameData(const std::string& playerId, const std::string& key,
                              const std::string& value, int64_t now, Committed committed) {
        SaveGameData(playerId, key, value, now);
        committed(nullptr);
    }
    virtual std::optional<GameDataRecord> LoadGameData(const std::string& playerId,
                                                       const std::string& key) = 0;
    // The same without waiting for the database, where the store can: `loaded` is called once,
    // maybe on another thread, with what LoadGameData would have returned, or with what it
    // would have thrown. A refused key throws here, and then `loaded` is never called. By
    // default this reads at once and tells before it returns.
    using Loaded = std::function<void(std::exception_ptr, std::optional<GameDataRecord>)>;
    virtual void LoadGameData(const std::string& playerId, const std::string& key, Loaded loaded) {
        loaded(nullptr, LoadGameData(playerId, key));
    }

    // nullopt for an unknown player.
    virtual std::optional<AccountHistory> History(const std::string& playerId) = 0;
    // Records a refused snapshot: a new record when the account has none from the last
    // `quietSeconds` before flag.at (true: the caller logs it), else one more repeat of the
    // latest one (false). Atomic, also across servers on one database.
    virtual bool Flag(const FlagRecord& flag, int64_t quietSeconds) = 0;
    // Every record, oldest first.
    virtual std::vector<FlagRecord> Flagged() = 0;

    // Every key the player saved, by key.
    virtual std::vector<GameDataEntry> PlayerGameData(const std::string& playerId) = 0;

    // False when the code exists already.
    virtual bool AddCode(const CodeRecord& code) = 0;
    virtual std::vector<CodeRecord> Codes() = 0;
    // Checks and records one use by the player, atomically.
    virtual RedeemResult Redeem(const std::string& code, const std::string& playerId,
                                int64_t now) = 0;

    // Ends a code now: it reads as expired from `now` on (an earlier expiry stays). False
    // when there is no such code.
    virtual bool DisableCode(const std::string& code, int64_t now) = 0;
    virtual std::vector<RedemptionRecord> Redemptions() = 0;
    virtual std::vector<GrantRecord> Grants() = 0;

    // False when the name is taken.
    virtual bool AddOperator(const OperatorRecord& account) = 0;
    virtual std::optional<OperatorRecord> FindOperator(const std::string& name) = 0;
    virtual void AddAudit(const AuditRecord& record) = 0;
    // Oldest first.
    virtual std::vector<AuditRecord> AuditRecords() = 0;

    // Stores each event of the batch (checked by the caller) whose id its player has not sent
    // before, in one transaction; returns how many were new. Refuses a NUL in the texts.
    virtual size_t AddLevelEvents(const std::vector<LevelEventRecord>& events) = 0;
    // Every stored event counted by level, type, seconds and moves (BuildLevelFunnel's input).
    virtual std::vector<LevelEventGroup> LevelEventGroups() = 0;
    // Players who reported a level event, per UTC day of its arrival, by day.
    virtual std::vector<DayCount> ActivePlayersByDay() = 0;
};

} // namespace tangle::server
