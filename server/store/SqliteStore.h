// The SQLite implementation of Store: one database file in WAL mode, created and migrated
// on open. Reads run in parallel on a pool of connections; writes that arrive together share
// one IMMEDIATE transaction (group commit), each in a savepoint of its own, so that a second
// process on the same file (the admin commands) waits instead of interleaving.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "server/store/GroupCommit.h"
#include "server/store/SqlitePool.h"
#include "server/store/Store.h"
#include "server/store/TokenCache.h"

namespace tangle::server {

// Serves the Store interface from three shared parts: a connection pool, a group commit built on
// that pool, and an in-memory token cache. Open is the way in, because the constructor is private
// and expects a pool that already exists. Store promises that its operations may be called from
// several threads at once, so the parts are shared between callers; the token cache brings its own
// lock for this.
class SqliteStore final : public Store {
  public:
    static std::unique_ptr<SqliteStore> Open(const std::filesystem::path& file, std::string* error,
                                             int connections = 8);
    ~SqliteStore() override;

    bool Answers() override;

    PlayerRecord SignIn(const std::string& subject, const std::string& displayName,
                        bool acceptedTerms, int64_t now, bool* isNew) override;
    std::vector<PlayerRecord> Players() override;
    void AddToken(const std::string& tokenHash, const std::string& playerId, int64_t expiresAt,
                  int64_t now) override;
    std::optional<std::string> TokenPlayer(const std::string& tokenHash, int64_t now) override;
    bool AddOrder(const OrderRecord& order) override;
    std::optional<OrderRecord> FindOrder(const std::string& orderNo) override;
    std::vector<OrderRecord> Orders() override;
    std::optional<OrderRecord> FindRecoveredOrder(const std::string& playerId,
                                                  const std::string& storeOrderId) override;
    void MarkOrderPending(const std::string& orderNo, const std::string& storeOrderId,
                          int64_t now) override;
    GrantResult Grant(const GrantRecord& grant, const std::string& storeOrderId) override;
    std::optional<GrantRecord> FindGrantByToken(const std::string& purchaseToken) override;
    std::optional<GrantRecord> FindGrantByOrder(const std::string& orderNo) override;
    void SaveGameData(const std::string& playerId, const std::string& key, const std::string& value,
                      int64_t now) override;
    // Replaces the default in Store, which would run the blocking overload and call `committed`
    // before returning.
    void SaveGameData(const std::string& playerId, const std::string& key, const std::string& value,
                      int64_t now, Committed committed) override;
    // Only the blocking form is overridden. Through a Store reference the callback form still
    // works by its default: it reads on the calling thread and calls `loaded` before it returns.
    // This declaration hides that overload from calls made on a SqliteStore directly.
    std::optional<GameDataRecord> LoadGameData(const std::string& playerId,
                                               const std::string& key) override;
    std::optional<AccountHistory> History(const std::string& playerId) override;
    bool Flag(const FlagRecord& flag, int64_t quietSeconds) override;
    std::vector<FlagRecord> Flagged() override;
    std::vector<GameDataEntry> PlayerGameData(const std::string& playerId) override;
    bool AddCode(const CodeRecord& code) override;
    std::vector<CodeRecord> Codes() override;
    RedeemResult Redeem(const std::string& code, const std::string& playerId, int64_t now) override;
    bool DisableCode(const std::string& code, int64_t now) override;
    std::vector<RedemptionRecord> Redemptions() override;
    std::vector<GrantRecord> Grants() override;
    bool AddOperator(const OperatorRecord& account) override;
    std::optional<OperatorRecord> FindOperator(const std::string& name) override;
    void AddAudit(const AuditRecord& record) override;
    std::vector<AuditRecord> AuditRecords() override;
    size_t AddLevelEvents(const std::vector<LevelEventRecord>& events) override;
    std::vector<LevelEventGroup> LevelEventGroups() override;
    std::vector<DayCount> ActivePlayersByDay() override;

  private:
    // Dereferences the member, not the parameter, which is null after the move. This relies on
    // pool_ being declared, and so initialized, before commits_.
    explicit SqliteStore(std::unique_ptr<SqlitePool> pool)
        : pool_(std::move(pool)), commits_(std::make_unique<GroupCommit>(*pool_)) {}

    std::unique_ptr<SqlitePool> pool_;
    // Built on *pool_, so it stays declared after it: members are destroyed in reverse order, and
    // this one goes while the pool still exists.
    std::unique_ptr<GroupCommit> commits_;
    // Belongs to this object, so another process on the same file shares none of it. A token with
    // expiresAt 1000 is found at 999 and no longer at 1000.
    TokenCache tokens_;
};

} // namespace tangle::server
