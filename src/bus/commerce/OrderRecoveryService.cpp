/*
 * Turns cached purchases and orders into coins once the server reports them paid. A purchase goes
 * through SubmitOrRecoverPendingPurchase, whether asked for once, retried on a timer or picked up
 * by the start-up pass; a created order is queried by that pass itself. Both routes end in
 * GrantAndComplete, which applies the reward and completes the cache entry in one store batch. The
 * work runs as tasks on the caller's component, and because answers take time the cache is asked
 * again before a grant.
 */
#include "bus/commerce/OrderRecoveryService.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "bus/billing/IPlatformBilling.h"
#include "bus/commerce/OrderCache.h"
#include "bus/server/GameServerApi.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "host/store/Prefs.h"

namespace Bus {

std::string GetTokenPrefix(const std::string& token) {
    if (token.empty()) return "<empty>";
    if (token.size() <= 16) return token;
    return token.substr(0, 16) + "...";
}

std::string OrEmptyMark(const std::string& value) {
    return value.empty() ? "<empty>" : value;
}

OrderRecoveryService::OrderRecoveryService(
    GameServerApi& gameServerApi, RewardService& rewardService,
    std::function<void(const std::string&)> rewardAppliedSaveAction,
    CoinAmountForSlot coinAmountForSlot, const RechargeProductCatalog* catalog)
    : gameServerApi(gameServerApi), rewardService(rewardService),
      rewardAppliedSaveAction(std::move(rewardAppliedSaveAction)),
      coinAmountForSlot(std::move(coinAmountForSlot)), catalog(catalog) {}

const RechargeProductCatalog& OrderRecoveryService::Catalog() const {
    return catalog ? *catalog : RechargeProductCatalog::Instance();
}

// The recharge type and slot are tried first, the product key and id when that pair matches
// nothing. The result can be null, and then only the server's payload can supply a reward.
const RechargeProductDefinition*
OrderRecoveryService::ResolveCreatedOrderDefinition(const CachedCreatedOrder& order) const {
    if (auto* d = Catalog().GetProduct(RechargeType(order.rechargeType), order.slotId)) return d;
    return Catalog().FindDefinitionByKeyOrProductId(order.productKey, order.productId);
}

// Separates a reward the server did not send from one it sent badly: BuildRechargeReward falls
// back on the local pack for the first and voids the whole grant for the second. Null, {}, [] and
// a blank string are empty; 0 and false are not and go to the reward parser.
bool OrderRecoveryService::IsRewardTokenEmpty(const Json& rewardToken) {
    if (rewardToken.is_null()) return true;
    if ((rewardToken.is_object() || rewardToken.is_array()) && rewardToken.empty()) return true;
    if (rewardToken.is_string()) {
        const std::string& s = rewardToken.get_ref<const std::string&>();
        return s.find_first_not_of(" \t\r\n\f\v") == std::string::npos;
    }
    return false;
}

// rewardData is reset first, so on false it holds nothing from an earlier call. True needs a Coins
// definition whose slot maps to more than zero coins. False is not final for the purchase, since
// the server's payload may still bring a reward.
bool OrderRecoveryService::TryBuildLocalRewardData(
    const RechargeProductDefinition* definition, std::optional<RewardGrantData>& rewardData) const {
    rewardData.reset();
    if (!definition) {
        host::Log::Warning("OrderRecoveryService: recharge product definition is missing, local "
                           "reward cannot be applied.");
        return false;
    }
    if (definition->RechargeType != RechargeType::Coins) {
        host::Log::Warning("OrderRecoveryService: unsupported recharge type for local reward. "
                           "productId=" +
                           OrEmptyMark(definition->Id()) +
                           " rechargeType=" + ToString(definition->RechargeType));
        return false;
    }
    int coins = 0;
    if (coinAmountForSlot && coinAmountForSlot(definition->SlotId, coins) && coins > 0) {
        rewardData.emplace();
        rewardData->AddCoins(coins);
        return true;
    }
    host::Log::Warning("OrderRecoveryService: no local coin reward mapping found. productId=" +
                       OrEmptyMark(definition->Id()) +
                       " slotId=" + std::to_string(definition->SlotId));
    return false;
}

// Returns an empty string when merged holds something to grant, otherwise the reason why not.
// Local pack and server payload are merged, not chosen between, so merged has to come in empty.
// Nothing is applied here; the flags tell which source contributed.
std::string OrderRecoveryService::BuildRechargeReward(const RechargeProductDefinition* definition,
                                                      const Json& rewardToken,
                                                      RewardGrantData& merged,
                                                      bool& localRewardApplied,
                                                      bool& serverRewardApplied) const {
    localRewardApplied = serverRewardApplied = false;
    std::optional<RewardGrantData> local;
    if (TryBuildLocalRewardData(definition, local) && local) {
        merged.MergeFrom(&*local);
        localRewardApplied = local->HasAnyReward();
    }
    std::string productId = definition ? definition->Id() : "";
    std::string productKey = definition ? StrOrEmpty(definition->Key) : "";
    if (!IsRewardTokenEmpty(rewardToken)) {
        std::optional<RewardGrantData> server;
        if (!rewardService.TryBuildRewardData(rewardToken, server)) {
            host::Log::Warning("OrderRecoveryService: server reward payload is present but "
                               "invalid. productId=" +
                               OrEmptyMark(productId) + " productKey=" + OrEmptyMark(productKey));
            // A bad payload voids the local pack as well: merged is emptied and the flag taken
            // back, so half a reward is not granted. GrantAndComplete then closes the purchase
            // with this reason.
            localRewardApplied = false;
            merged = {};
            return "server reward payload is invalid";
        }
        merged.MergeFrom(&*server);
        serverRewardApplied = server->HasAnyReward();
    }
    if (merged.HasAnyReward()) return "";
    host::Log::Warning("OrderRecoveryService: no applicable reward resolved for paid purchase. "
                       "productId=" +
                       OrEmptyMark(productId) + " productKey=" + OrEmptyMark(productKey));
    return "no applicable reward";
}

// Applies a reward without a batch of its own and without touching the order cache, so completing
// an entry is left to the caller. The flags say what the reward was made of; the return value says
// whether it was applied.
bool OrderRecoveryService::TryApplyRechargeRewards(const RechargeProductDefinition* definition,
                                                   const Json& rewardToken,
                                                   bool& localRewardApplied,
                                                   bool& serverRewardApplied) {
    RewardGrantData merged;
    if (!BuildRechargeReward(definition, rewardToken, merged, localRewardApplied,
                             serverRewardApplied)
             .empty())
        return false;
    return rewardService.ApplyRewardData(&merged);
}

// Shared end of submit, recover and created-order query. True means the entry needs no further
// attempt, even if no coins were given; false means the grant or its storing failed. complete
// marks the caller's kind of entry and has to run inside the batch. logLine needs a full stop and
// a space ahead of its fields, because the warning for a closed purchase cuts there.
bool OrderRecoveryService::GrantAndComplete(const RechargeProductDefinition* definition,
                                            const Json& reward,
                                            const std::function<bool()>& stillCached,
                                            bool alreadyGranted,
                                            const std::function<void()>& complete,
                                            const std::string& logLine,
                                            const std::string& saveReason) {
    bool local = false, server = false, applied = false;
    {
        host::PreferenceStore::Batch batch(host::PlayerPrefs::Store());
        // Asked here, right before the grant, because the answer took time to arrive. If the
        // start-up pass and a timed retry both sent one token, the first answer grants and
        // completes, and the second finds no entry and changes nothing.
        if (!stillCached()) {
            host::Log::Info(logLine + " completedElsewhere=True rewardApplied=False");
            return true;
        }
        if (alreadyGranted) {
            complete();
            batch.Commit();
            host::Log::Warning(logLine + " grantedBefore=True rewardApplied=False");
            return true;
        }
        RewardGrantData merged;
        std::string ungrantable = BuildRechargeReward(definition, reward, merged, local, server);
        if (!ungrantable.empty()) {
            complete();
            if (batch.Commit()) {
                host::Log::Warning("OrderRecoveryService: paid purchase closed without a reward. " +
                                   logLine.substr(logLine.find(". ") + 2) +
                                   " reason=" + ungrantable);
                return true;
            }
            return false;
        }
        applied = rewardService.ApplyRewardData(&merged);
        if (applied) {
            // The completion joins the reward in the batch, and applied then takes the commit's
            // result, so a reward that was not written counts as failed. A reward that did not
            // apply leaves the entry unmarked.
            complete();
            applied = batch.Commit();
            if (!applied)
                host::Log::Error("OrderRecoveryService: the reward could not be stored; the "
                                 "purchase stays cached for the next attempt.");
        }
    }
    // Placed after the block so that the batch is gone when the adapter reads the store. Without
    // the reload it could keep coins that were not stored, and the next attempt would add the
    // reward on top.
    if (!applied && rewardService.Adapter()) rewardService.Adapter()->ReloadFromStore();
    host::Log::Info(logLine + " localRewardApplied=" + BoolText(local) + " serverRewardApplied=" +
                    BoolText(server) + " rewardApplied=" + BoolText(applied));
    if (applied && rewardAppliedSaveAction) rewardAppliedSaveAction(saveReason);
    return applied;
}

// Sends one cached purchase and waits for the answer. With an order number it is submitted,
// without one it is recovered by token. The callback runs once, last on either path; false covers
// a missing entry or token, a failed request, an unpaid status and a grant that could not be
// stored.
host::Task
OrderRecoveryService::SubmitOrRecoverPendingPurchase(host::Component& runner,
                                                     std::optional<CachedPendingPurchase> pending,
                                                     ResolvedCallback callback) {
    if (!pending || pending->purchaseToken.empty()) {
        if (callback) callback(false);
        co_return;
    }
    const CachedPendingPurchase entry = *pending;
    const RechargeProductDefinition* definition =
        Catalog().FindDefinitionByKeyOrProductId(entry.productKey, entry.productId);
    auto stillCached = [&] {
        return OrderCache::FindPendingPurchase("", entry.purchaseToken).has_value();
    };
    bool done = false, result = false;
    if (!entry.orderNo.empty()) {
        RechargeSubmitRequest request;
        request.order_no = entry.orderNo;
        request.product_id = entry.productId;
        request.purchase_token = entry.purchaseToken;
        request.order_id = entry.orderId;
        gameServerApi.SubmitRechargePurchase(
            &runner, request, [&](ServiceResult<RechargeSubmitResponseData> answer) {
                // A grant needs a successful request, data and a paid status; verified is logged
                // but does not decide. Otherwise the entry stays cached and a retry is counted.
                if (answer.Success && answer.Data && IsPaidStatus(answer.Data->status)) {
                    result = GrantAndComplete(
                        definition, answer.Data->reward.value, stillCached,
                        OrderCache::WasCompleted(entry.purchaseToken),
                        [&] { OrderCache::MarkOrderCompleted(entry.orderNo); },
                        "OrderRecoveryService: submit resolved purchase. orderNo=" +
                            OrEmptyMark(entry.orderNo) +
                            " productId=" + OrEmptyMark(entry.productId) +
                            " verified=" + BoolText(answer.Data->verified),
                        "recovered_submit_reward");
                } else {
                    host::Log::Warning(
                        "OrderRecoveryService: submit did not resolve purchase. orderNo=" +
                        OrEmptyMark(entry.orderNo) + " productId=" + OrEmptyMark(entry.productId) +
                        " statusCode=" + std::to_string(answer.StatusCode) +
                        " error=" + OrEmptyMark(StrOrEmpty(answer.ErrorMessage)));
                    OrderCache::IncrementRetry(entry.purchaseToken, false);
                }
                done = true;
            });
    } else {
        RechargeRecoverRequest request;
        request.product_id = entry.productId;
        request.purchase_token = entry.purchaseToken;
        request.order_id = entry.orderId;
        request.client_trace_id =
            entry.clientTraceId.empty() ? OrderCache::BuildClientTraceId() : entry.clientTraceId;
        gameServerApi.RecoverRechargeOrder(
            &runner, request, [&](ServiceResult<RechargeRecoverResponseData> answer) {
                if (answer.Success && answer.Data && IsPaidStatus(answer.Data->status)) {
                    std::string orderNo = StrOrEmpty(answer.Data->order_no);
                    result = GrantAndComplete(
                        definition, answer.Data->reward.value, stillCached,
                        OrderCache::WasCompleted(entry.purchaseToken),
                        [&] {
                            OrderCache::MarkRecoveredOrderCompleted(entry.purchaseToken, orderNo);
                        },
                        "OrderRecoveryService: recover resolved purchase. orderNo=" +
                            OrEmptyMark(orderNo) + " productId=" + OrEmptyMark(entry.productId) +
                            " verified=" + BoolText(answer.Data->verified),
                        "recovered_purchase_reward");
                } else {
                    host::Log::Warning(
                        "OrderRecoveryService: recover did not resolve purchase. productId=" +
                        OrEmptyMark(entry.productId) +
                        " statusCode=" + std::to_string(answer.StatusCode) +
                        " error=" + OrEmptyMark(StrOrEmpty(answer.ErrorMessage)));
                    OrderCache::IncrementRetry(entry.purchaseToken, true);
                }
                done = true;
            });
    }
    co_await host::Wait::Until([&] { return done; });
    if (callback) callback(result);
}

void OrderRecoveryService::ResolvePendingPurchase(host::Component& runner,
                                                  const std::string& orderNo,
                                                  const std::string& purchaseToken,
                                                  ResolvedCallback callback) {
    runner.StartTask(ResolveRoutine(runner, orderNo, purchaseToken, std::move(callback)));
}

host::Task OrderRecoveryService::ResolveRoutine(host::Component& runner, std::string orderNo,
                                                std::string purchaseToken,
                                                ResolvedCallback callback) {
    auto pending = OrderCache::FindPendingPurchase(orderNo, purchaseToken);
    // A missing entry is false here but true in RetryRoutine. PurchaseFlow answers the false by
    // starting timed retries, which then settle a vanished entry as resolved.
    if (!pending) {
        if (callback) callback(false);
        co_return;
    }
    co_await SubmitOrRecoverPendingPurchase(runner, pending, std::move(callback));
}

void OrderRecoveryService::RetryUntilResolved(host::Component& runner, const std::string& orderNo,
                                              const std::string& purchaseToken,
                                              float timeoutSeconds, float retryIntervalSeconds,
                                              ResolvedCallback callback) {
    runner.StartTask(RetryRoutine(runner, orderNo, purchaseToken, timeoutSeconds,
                                  retryIntervalSeconds, std::move(callback)));
}

// The first attempt runs at once, later ones after a pause. The deadline is tested before the
// pause, so an attempt can start up to one interval late: with a timeout of 10 seconds, an
// interval of 3 and instant answers, attempts run at 0, 3, 6, 9 and 12.
host::Task OrderRecoveryService::RetryRoutine(host::Component& runner, std::string orderNo,
                                              std::string purchaseToken, float timeoutSeconds,
                                              float retryIntervalSeconds,
                                              ResolvedCallback callback) {
    // Without this floor a zero interval would send requests with no pause between them. The
    // deadline in turn is at least one interval away, so a timeout of 0 still leaves room for the
    // first attempt.
    const float interval = retryIntervalSeconds > 0 ? retryIntervalSeconds : 1.f;
    auto now = [&] { return runner.engine().Time().realtimeSinceStartup; };
    const double deadline = now() + std::max(timeoutSeconds, interval);
    for (int attempt = 0;; ++attempt) {
        if (now() > deadline) {
            if (callback) callback(false);
            co_return;
        }
        if (attempt > 0) co_await host::Wait::RealSeconds(interval);
        auto pending = OrderCache::FindPendingPurchase(orderNo, purchaseToken);
        if (!pending) {
            if (callback) callback(true);
            co_return;
        }
        host::Log::Info("OrderRecoveryService: retrying pending purchase. orderNo=" +
                        OrEmptyMark(orderNo) + " purchaseToken=" + GetTokenPrefix(purchaseToken) +
                        " attempt=" + std::to_string(attempt + 1));
        bool resolved = false;
        co_await SubmitOrRecoverPendingPurchase(runner, pending, [&](bool r) { resolved = r; });
        if (resolved) {
            if (callback) callback(true);
            co_return;
        }
    }
}

void OrderRecoveryService::RecoverStartup(host::Component& runner, IPlatformBilling*,
                                          std::function<void()> onCompleted) {
    runner.StartTask(StartupRoutine(runner, std::move(onCompleted)));
}

host::Task OrderRecoveryService::StartupRoutine(host::Component& runner,
                                                std::function<void()> onCompleted) {
    // A few at a time: each waits a frame or more for its answer, so one after the other a
    // long cache would hold the start for seconds. Entries are independent (each grant is its
    // own batch, and one completed meanwhile is granted nothing), so the order may interleave.
    std::vector<CachedPendingPurchase> pending = OrderCache::Load().pendingPurchases;
    // The callbacks share ownership of the counter, so it stays valid for them even if this
    // coroutine's frame goes first.
    auto inFlight = std::make_shared<int>(0);
    // With 14 purchases six start at once, and places freed by callbacks are refilled on a later
    // frame. The second condition keeps the loop waiting after the last start until the count is
    // back at zero.
    for (size_t next = 0; next < pending.size() || *inFlight > 0;) {
        while (*inFlight < StartupParallelSubmissions && next < pending.size()) {
            // Raised before the start because the callback may run inside StartTask, for an entry
            // without a token for instance.
            ++*inFlight;
            runner.StartTask(SubmitOrRecoverPendingPurchase(runner, pending[next++],
                                                            [inFlight](bool) { --*inFlight; }));
        }
        if (*inFlight > 0) co_await host::Wait::NextFrame();
    }

    // Read again after the first pass, since a copy taken earlier could list orders that pass has
    // completed.
    std::vector<CachedCreatedOrder> created = OrderCache::Load().createdOrders;
    for (const auto& order : created) {
        bool done = false;
        std::optional<ServiceResult<RechargeQueryResponseData>> answer;
        gameServerApi.QueryRechargeOrder(&runner, order.orderNo,
                                         [&](ServiceResult<RechargeQueryResponseData> r) {
                                             answer.emplace(std::move(r));
                                             done = true;
                                         });
        co_await host::Wait::Until([&] { return done; });
        if (!answer || !answer->Success || !answer->Data || !IsPaidStatus(answer->Data->status))
            continue;
        const std::string orderNo = order.orderNo;
        // This route has no purchase token, so alreadyGranted is passed as false and this lookup
        // by order number, made on a fresh load, is what stops an order completed during the query
        // from being granted twice.
        auto stillCached = [&] {
            const auto orders = OrderCache::Load().createdOrders;
            return std::any_of(orders.begin(), orders.end(),
                               [&](const auto& o) { return o.orderNo == orderNo; });
        };
        GrantAndComplete(
            ResolveCreatedOrderDefinition(order), answer->Data->reward.value, stillCached, false,
            [&] { OrderCache::MarkOrderCompleted(orderNo); },
            "OrderRecoveryService: created order resolved purchase. orderNo=" +
                OrEmptyMark(orderNo) + " productId=" + OrEmptyMark(order.productId) +
                " verified=" + BoolText(answer->Data->verified),
            "recovered_created_order_reward");
    }
    if (onCompleted) onCompleted();
}

// Only fills the cache; sending is left to the recovery calls. A record is passed over when it has
// no token, is cached already or was granted before, so a store that reports a purchase repeatedly
// does not lead to a second grant.
void OrderRecoveryService::AdoptRestoredPurchases(
    const std::vector<PlatformPurchaseRecord>& purchases) {
    for (const auto& purchase : purchases) {
        if (purchase.PurchaseToken.empty()) continue;
        if (OrderCache::FindPendingPurchase("", purchase.PurchaseToken)) continue;
        if (OrderCache::WasCompleted(purchase.PurchaseToken)) {
            host::Log::Warning("OrderRecoveryService: store still holds a purchase that was "
                               "granted before; it is not granted again. productId=" +
                               OrEmptyMark(purchase.ProductId) +
                               " purchaseToken=" + GetTokenPrefix(purchase.PurchaseToken));
            continue;
        }
        const RechargeProductDefinition* definition =
            Catalog().FindDefinitionByKeyOrProductId("", purchase.ProductId);
        host::Log::Info("OrderRecoveryService: store still holds an unconfirmed purchase, caching "
                        "it for recovery. productId=" +
                        OrEmptyMark(purchase.ProductId) +
                        " orderNo=" + OrEmptyMark(purchase.ObfuscatedAccountId) +
                        " purchaseToken=" + GetTokenPrefix(purchase.PurchaseToken));
        OrderCache::RecordPendingPurchase(purchase.ObfuscatedAccountId, definition, purchase);
    }
}

} // namespace Bus
