/*
 * Keeps the current consumer behind a mutex and turns a failed consumption into a 503 that the
 * client can retry.
 */
#include "server/api/PurchaseConsumption.h"

#include "server/api/ApiError.h"
#include "server/http/ServerLog.h"

namespace tangle::server {

void PurchaseConsumers::Set(std::shared_ptr<PurchaseConsumer> consumer) {
    std::lock_guard lock(mutex_);
    consumer_ = std::move(consumer);
}

void PurchaseConsumers::ConsumeOrThrow(const std::string& productId,
                                       const std::string& purchaseToken) const {
    // The pointer is copied under the lock and used outside it, so a slow Consume blocks neither
    // Set nor other requests, and a consumer replaced meanwhile lives until its call ends.
    std::shared_ptr<PurchaseConsumer> consumer;
    {
        std::lock_guard lock(mutex_);
        consumer = consumer_;
    }
    if (!consumer) return;
    std::string why;
    if (consumer->Consume(productId, purchaseToken, &why)) return;
    LogLine("purchase not consumed: " + why + " token=" + MaskToken(purchaseToken));
    throw ApiError(503, ErrorCode::Unavailable, "the purchase could not be consumed; try again");
}

} // namespace tangle::server
