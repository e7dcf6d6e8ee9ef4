// Consumption: once the server has granted a purchase it consumes it at the store, so the
// store no longer holds it as owned and the player can buy the product again. The program
// hosting the server tells it how to reach the store (the desktop's store stand-in for the
// embedded server); a server told nothing consumes nothing. A paid answer is given only after
// the consumption went through: a purchase the server could not consume answers 503, and the
// client's retry finds the earlier grant and consumes again.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace tangle::server {

class PurchaseConsumer {
  public:
    virtual ~PurchaseConsumer() = default;
    // True when the purchase is no longer owned (also when it was consumed before).
    virtual bool Consume(const std::string& productId, const std::string& purchaseToken,
                         std::string* error) = 0;
};

// The server's consumer, replaceable while requests run.
class PurchaseConsumers {
  public:
    void Set(std::shared_ptr<PurchaseConsumer> consumer);
    // Consumes through the consumer, or does nothing when there is none; throws ApiError
    // (503) when consumption failed.
    void ConsumeOrThrow(const std::string& productId, const std::string& purchaseToken) const;

  private:
    mutable std::mutex mutex_;
    std::shared_ptr<PurchaseConsumer> consumer_;
};

} // namespace tangle::server
