// The order-recovery cache kept under "google_sdk_order_cache": server orders created for a
// purchase, and store purchases paid but not yet confirmed by the server. It survives sign-out
// and account resets, so a purchase paid under one sign-in is still granted later.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/Record.h"

namespace Bus {

struct CachedCreatedOrder {
    std::string orderNo;
    std::string productKey;
    std::string productId;
    std::string productKind;
    int32_t slotId = 0;
    int32_t rechargeType = 0;
    int64_t createdAt = 0;
    TANGLE_RECORD(CachedCreatedOrder, orderNo, productKey, productId, productKind, slotId,
                  rechargeType, createdAt)
};

struct CachedPendingPurchase {
    std::string orderNo;
    std::string productKey;
    std::string productId;
    std::string purchaseToken; // the entry's identity
    std::string orderId;
    std::string purchaseState;
    std::string clientTraceId;
    bool recoverTried = false;
    int32_t retryCount = 0;
    int64_t updatedAt = 0;
    TANGLE_RECORD(CachedPendingPurchase, orderNo, productKey, productId, purchaseToken, orderId,
                  purchaseState, clientTraceId, recoverTried, retryCount, updatedAt)
};

// The purchases whose reward was applied, by a digest of their token (newest last): a store
// that still reports one (its consumption was lost, or the server consumes nothing) must not
// have it granted a second time.
struct CompletedPurchases {
    std::vector<std::string> tokenDigests;
    TANGLE_RECORD(CompletedPurchases, tokenDigests)
};

struct CachedOrderStore {
    std::vector<CachedCreatedOrder> createdOrders;
    std::vector<CachedPendingPurchase> pendingPurchases;
    TANGLE_RECORD(CachedOrderStore, createdOrders, pendingPurchases)
};

} // namespace Bus
