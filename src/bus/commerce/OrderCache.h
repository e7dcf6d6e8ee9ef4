// OrderCache: the operations on the order-recovery cache. Each one loads the cache afresh,
// changes it and writes it back whole within one call, so tasks running at once never see it
// half-written and find an entry gone once another task completed it.
#pragma once

#include <optional>
#include <string>

#include "bus/billing/PlatformPurchase.h"
#include "bus/commerce/CachedOrderStore.h"
#include "bus/commerce/RechargeProductDefinition.h"

namespace Bus {

class OrderCache {
  public:
    static constexpr const char* CacheKey = "google_sdk_order_cache";
    static constexpr const char* CompletedKey = "google_sdk_completed_purchases";
    static constexpr size_t CompletedKept = 500;

    static CachedOrderStore Load();
    static void Save(const CachedOrderStore& store);

    static void RecordCreatedOrder(const RechargeProductDefinition* definition,
                                   const std::string& orderNo);
    static void ForgetCreatedOrder(const std::string& orderNo);
    static void RecordPendingPurchase(std::string orderNo,
                                      const RechargeProductDefinition* definition,
                                      const PlatformPurchaseRecord& purchase);
    static void MarkOrderCompleted(const std::string& orderNo);
    static void MarkRecoveredOrderCompleted(const std::string& purchaseToken,
                                            const std::string& orderNo);
    static void IncrementRetry(const std::string& purchaseToken, bool recoverTried);
    static std::optional<CachedPendingPurchase>
    FindPendingPurchase(const std::string& orderNo, const std::string& purchaseToken);
    static std::string BuildClientTraceId();

    // Whether a purchase's reward was applied before (the completion steps above remember the
    // tokens of the purchases they remove).
    static bool WasCompleted(const std::string& purchaseToken);
    static void RememberCompleted(const std::string& purchaseToken);

    // Wipes the preference store (a reset of the game) but keeps the order cache and the
    // completed purchases: a purchase paid before the reset is still granted, and only once.
    static void DeleteAllPreferencesKeepingOrders();
};

} // namespace Bus
