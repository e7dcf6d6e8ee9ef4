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
};

} // namespace Bus
