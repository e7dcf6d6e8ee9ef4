// The PostgreSQL implementation of Store, for several servers on one database. The schema is
// created and migrated on open. Each operation is one statement or one READ COMMITTED
// transaction whose rows are locked or guarded by unique constraints, so that what must
// happen once (a grant per purchase token, a gift code's uses, a redemption per player)
// happens once over all servers, not only over this server's threads.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "server/store/Store.h"
#include "server/store/TokenCache.h"
#include "server/store/postgres/PostgresPool.h"

namespace tangle::server {

class PostgresStore final : public Store {
  public:
    // url: a libpq connection URI. *error never holds the password.
    static std::unique_ptr<PostgresStore> Open(const std::string& url, std::string* error,
                                               int connections = 8);
    ~PostgresStore() override;
    // Every statement the store prepares, by name (for measuring the database on its own).
    static std::span<const PreparedStatement> Statements();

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
    // The saves and loads that need not wait run at once, as the store's defaults do: batched
    // through threads of the store's own they cost the server more than they saved (measured
    // with bench_server --compare, worst with three servers).
    using Store::LoadGameData;
    using Store::SaveGameData;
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
    explicit PostgresStore(std::unique_ptr<PostgresPool> pool) : pool_(std::move(pool)) {}

    std::unique_ptr<PostgresPool> pool_;
    TokenCache tokens_; // a token another server issued is read once, then kept
};

} // namespace tangle::server
