/*
 * Keeps unfinished orders and paid purchases under one preference key, and digests of the purchase
 * tokens already rewarded under a second. Purchases are matched by token or by order number,
 * created orders by order number. Completing a purchase adds its digest to the second key and
 * takes its entry out of the first, so the same token can be recognised if it turns up again. The
 * caller of a completion step decides whether both writes land together, by holding a
 * preference-store batch around it.
 */
#include "bus/commerce/OrderCache.h"

#include <algorithm>

#include "bus/config/PrefsJsonStore.h"
#include "bus/views/Utility.h"
#include "host/store/Prefs.h"
#include "wire/Crypto.h"

namespace Bus {

namespace {
// Keeps the remaining entries in their order, so the lists stay oldest first.
template <class List, class Pred> void RemoveIf(List& list, Pred pred) {
    list.erase(std::remove_if(list.begin(), list.end(), pred), list.end());
}

// Removes the matching pending purchases and remembers them as completed.
template <class Pred> void CompletePurchasesIf(CachedOrderStore& store, Pred pred) {
    // Digests are recorded before the removal, since the tokens are gone from the list afterwards.
    // The store passed in is a loaded copy, and the caller still has to save it.
    for (const auto& p : store.pendingPurchases)
        if (pred(p)) OrderCache::RememberCompleted(p.purchaseToken);
    RemoveIf(store.pendingPurchases, pred);
}

std::string Digest(const std::string& token) {
    return Crypto::Sha256Hex(token);
}
} // namespace

CachedOrderStore OrderCache::Load() {
    return PrefsJsonStore::Load<CachedOrderStore>(CacheKey);
}

void OrderCache::Save(const CachedOrderStore& store) {
    PrefsJsonStore::Save(CacheKey, store);
}

std::string OrderCache::BuildClientTraceId() {
    return "trace-" + Crypto::RandomHex(16);
}

void OrderCache::RecordCreatedOrder(const RechargeProductDefinition* definition,
                                    const std::string& orderNo) {
    CachedOrderStore store = Load();
    // Recording the same order number again replaces the old entry instead of adding a second one.
    RemoveIf(store.createdOrders, [&](const auto& o) { return o.orderNo == orderNo; });
    CachedCreatedOrder order;
    order.orderNo = orderNo;
    // Without a definition the order is still cached, with its number and time but default product
    // fields.
    if (definition) {
        order.productKey = StrOrEmpty(definition->Key);
        order.productId = definition->Id();
        order.productKind = ToString(definition->ProductKind);
        order.slotId = definition->SlotId;
        order.rechargeType = int32_t(definition->RechargeType);
    }
    order.createdAt = Utility::GetCurTimeStamp();
    store.createdOrders.push_back(std::move(order));
    Save(store);
}

void OrderCache::ForgetCreatedOrder(const std::string& orderNo) {
    // An empty number would otherwise match every entry stored without one.
    if (orderNo.empty()) return;
    CachedOrderStore store = Load();
    RemoveIf(store.createdOrders, [&](const auto& o) { return o.orderNo == orderNo; });
    Save(store);
}

void OrderCache::RecordPendingPurchase(std::string orderNo,
                                       const RechargeProductDefinition* definition,
                                       const PlatformPurchaseRecord& purchase) {
    // The account id field of the purchase stands in for a missing order number. If that is empty
    // too, the entry is stored without one and is later recovered by its token.
    if (orderNo.empty()) orderNo = purchase.ObfuscatedAccountId;
    CachedOrderStore store = Load();
    // One entry per token: recording it again starts over with a retry count of 0 and a new trace
    // id.
    RemoveIf(store.pendingPurchases,
             [&](const auto& p) { return p.purchaseToken == purchase.PurchaseToken; });
    CachedPendingPurchase entry;
    entry.orderNo = orderNo;
    entry.productKey = definition ? StrOrEmpty(definition->Key) : "";
    entry.productId = purchase.ProductId;
    entry.purchaseToken = purchase.PurchaseToken;
    entry.orderId = purchase.OrderId;
    entry.purchaseState = purchase.PurchaseState;
    entry.clientTraceId = BuildClientTraceId();
    entry.updatedAt = Utility::GetCurTimeStamp();
    store.pendingPurchases.push_back(std::move(entry));
    Save(store);
}

void OrderCache::MarkOrderCompleted(const std::string& orderNo) {
    CachedOrderStore store = Load();
    RemoveIf(store.createdOrders, [&](const auto& o) { return o.orderNo == orderNo; });
    CompletePurchasesIf(store, [&](const auto& p) { return p.orderNo == orderNo; });
    Save(store);
}

void OrderCache::MarkRecoveredOrderCompleted(const std::string& purchaseToken,
                                             const std::string& orderNo) {
    CachedOrderStore store = Load();
    // Remembered directly as well, so the token counts as completed even when no pending entry
    // holds it.
    RememberCompleted(purchaseToken);
    CompletePurchasesIf(store, [&](const auto& p) { return p.purchaseToken == purchaseToken; });
    // Purchases awaiting recovery can have an empty order number. Without this check, an empty
    // number here would mark all of those as completed and their rewards would be lost.
    if (!orderNo.empty()) {
        RemoveIf(store.createdOrders, [&](const auto& o) { return o.orderNo == orderNo; });
        CompletePurchasesIf(store, [&](const auto& p) { return p.orderNo == orderNo; });
    }
    Save(store);
}

void OrderCache::IncrementRetry(const std::string& purchaseToken, bool recoverTried) {
    CachedOrderStore store = Load();
    for (auto& p : store.pendingPurchases) {
        if (p.purchaseToken != purchaseToken) continue;
        ++p.retryCount;
        // Once set, the flag stays set, whatever later attempts pass.
        p.recoverTried = p.recoverTried || recoverTried;
        if (p.clientTraceId.empty()) p.clientTraceId = BuildClientTraceId();
        p.updatedAt = Utility::GetCurTimeStamp();
        // The cache is written just when an entry matched; an unknown token changes nothing.
        Save(store);
        return;
    }
}

bool OrderCache::WasCompleted(const std::string& purchaseToken) {
    if (purchaseToken.empty()) return false;
    const auto digests = PrefsJsonStore::Load<CompletedPurchases>(CompletedKey).tokenDigests;
    return std::find(digests.begin(), digests.end(), Digest(purchaseToken)) != digests.end();
}

void OrderCache::RememberCompleted(const std::string& purchaseToken) {
    if (purchaseToken.empty() || WasCompleted(purchaseToken)) return;
    CompletedPurchases completed = PrefsJsonStore::Load<CompletedPurchases>(CompletedKey);
    completed.tokenDigests.push_back(Digest(purchaseToken));
    // Drops the oldest digests beyond the limit: with 501 entries, end minus 500 points at the
    // second one, so the first is erased.
    if (completed.tokenDigests.size() > CompletedKept)
        completed.tokenDigests.erase(completed.tokenDigests.begin(),
                                     completed.tokenDigests.end() - CompletedKept);
    PrefsJsonStore::Save(CompletedKey, completed);
}

void OrderCache::DeleteAllPreferencesKeepingOrders() {
    host::PreferenceStore& prefs = host::PlayerPrefs::Store();
    // Both values are read as raw text before the wipe. A key that is absent is skipped, so it
    // stays absent afterwards.
    std::vector<std::pair<std::string, std::string>> kept;
    for (const char* key : {CacheKey, CompletedKey})
        if (prefs.HasKey(key)) kept.emplace_back(key, prefs.GetString(key));
    // The batch joins the wipe and the writing back, so that the store is not left with the orders
    // gone in between.
    host::PreferenceStore::Batch batch(prefs);
    prefs.DeleteAll();
    for (const auto& [key, value] : kept)
        prefs.SetString(key, value);
    batch.Commit();
}

// The token decides first; the order number is tried when the token is empty or matches nothing.
// The result is a copy, so changing it does not change the cache.
std::optional<CachedPendingPurchase>
OrderCache::FindPendingPurchase(const std::string& orderNo, const std::string& purchaseToken) {
    CachedOrderStore store = Load();
    if (!purchaseToken.empty())
        for (const auto& p : store.pendingPurchases)
            if (p.purchaseToken == purchaseToken) return p;
    if (!orderNo.empty())
        for (const auto& p : store.pendingPurchases)
            if (p.orderNo == orderNo) return p;
    return std::nullopt;
}

} // namespace Bus
