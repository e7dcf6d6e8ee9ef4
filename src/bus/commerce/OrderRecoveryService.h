// OrderRecoveryService: no paid purchase is lost between the store, the game server and the
// player's balance. Paid purchases wait in the order cache (OrderCache) until the server
// confirms them; each confirmation's reward is applied and the entry completed in ONE
// preference-store batch, so a process killed between the two can neither grant twice nor
// lose the grant. Network and server failures never remove an entry; they count a retry.
//
// The purchase flow asks for one resolution and for timed retries; the bootstrap runs the
// start-up pass over the whole cache (pending purchases first, then created orders).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bus/billing/PlatformPurchase.h"
#include "bus/commerce/CachedOrderStore.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "bus/commerce/RewardService.h"
#include "host/objects/Component.h"
#include "host/time/Task.h"

namespace Bus {

class GameServerApi;
class IPlatformBilling;

// The coins the shop gives for a slot; false when the slot sells no pack.
using CoinAmountForSlot = std::function<bool(int slotId, int& coinAmount)>;

class OrderRecoveryService {
  public:
    static constexpr const char* CacheKey = "google_sdk_order_cache";
    // Cached purchases the start-up pass confirms at once (the transport's connections to
    // one server).
    static constexpr int StartupParallelSubmissions = 6;

    OrderRecoveryService(GameServerApi& gameServerApi, RewardService& rewardService,
                         std::function<void(const std::string&)> rewardAppliedSaveAction,
                         CoinAmountForSlot coinAmountForSlot,
                         const RechargeProductCatalog* catalog = nullptr);

    using ResolvedCallback = std::function<void(bool resolved)>;

    void ResolvePendingPurchase(host::Component& runner, const std::string& orderNo,
                                const std::string& purchaseToken, ResolvedCallback callback);
    void RetryUntilResolved(host::Component& runner, const std::string& orderNo,
                            const std::string& purchaseToken, float timeoutSeconds,
                            float retryIntervalSeconds, ResolvedCallback callback);
    void RecoverStartup(host::Component& runner, IPlatformBilling* billing,
                        std::function<void()> onCompleted);
    // Purchases the store still holds that the cache does not know (the process died after
    // the store answered and before the purchase was cached) are cached for recovery.
    void AdoptRestoredPurchases(const std::vector<PlatformPurchaseRecord>& purchases);

    host::Task SubmitOrRecoverPendingPurchase(host::Component& runner,
                                              std::optional<CachedPendingPurchase> pending,
                                              ResolvedCallback callback);

    bool TryApplyRechargeRewards(const RechargeProductDefinition* definition,
                                 const Json& rewardToken, bool& localRewardApplied,
                                 bool& serverRewardApplied);
    bool TryBuildLocalRewardData(const RechargeProductDefinition* definition,
                                 std::optional<RewardGrantData>& rewardData) const;
    static bool IsRewardTokenEmpty(const Json& rewardToken);

  private:
    // The merged grant of a paid purchase (the shop's pack plus the server's payload), or why
    // none can ever be granted for it (an invalid payload, nothing applicable).
    std::string BuildRechargeReward(const RechargeProductDefinition* definition,
                                    const Json& rewardToken, RewardGrantData& merged,
                                    bool& localRewardApplied, bool& serverRewardApplied) const;
    host::Task ResolveRoutine(host::Component& runner, std::string orderNo,
                              std::string purchaseToken, ResolvedCallback callback);
    host::Task RetryRoutine(host::Component& runner, std::string orderNo, std::string purchaseToken,
                            float timeoutSeconds, float retryIntervalSeconds,
                            ResolvedCallback callback);
    host::Task StartupRoutine(host::Component& runner, std::function<void()> onCompleted);
    // Applies the rewards and completes the cache entry in one batch; true when both hold.
    // An entry no longer cached (another task completed it while this answer was on its way)
    // is granted nothing and counts as resolved; so is one whose purchase was granted before
    // (alreadyGranted: a store that reports it again), which is completed without a reward.
    // A paid purchase for which no reward can ever be granted is completed too, with a warning
    // that says why: kept, it would be sent again at every start and never end.
    bool GrantAndComplete(const RechargeProductDefinition* definition, const Json& reward,
                          const std::function<bool()>& stillCached, bool alreadyGranted,
                          const std::function<void()>& complete, const std::string& logLine,
                          const std::string& saveReason);
    const RechargeProductCatalog& Catalog() const;
    const RechargeProductDefinition*
    ResolveCreatedOrderDefinition(const CachedCreatedOrder& order) const;

    GameServerApi& gameServerApi;
    RewardService& rewardService;
    std::function<void(const std::string&)> rewardAppliedSaveAction;
    CoinAmountForSlot coinAmountForSlot;
    const RechargeProductCatalog* catalog;
};

// A purchase token as log lines show it: its first 16 characters and "...", the whole token
// when it is no longer, "<empty>" when empty.
std::string GetTokenPrefix(const std::string& token);
// "<empty>" for an empty value.
std::string OrEmptyMark(const std::string& value);
inline const char* BoolText(bool value) {
    return value ? "True" : "False";
}

} // namespace Bus
