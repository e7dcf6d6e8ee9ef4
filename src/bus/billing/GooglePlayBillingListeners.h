// The billing library's listeners on the bridge's side. The library calls them on its own
// thread: each reads the response code and debug message there and queues the rest for the
// main thread, where the dispatcher runs it; nothing else happens on the library's thread.
// Only GooglePlayBillingBridge.cpp includes this.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bus/billing/GooglePlayBillingBridge.h"

namespace Bus {

class GooglePlayBillingBridge::QueuedListener {
  public:
    explicit QueuedListener(Owner owner) : owner_(std::move(owner)) {}

  protected:
    void Post(std::function<void(GooglePlayBillingBridge&)> work) const {
        owner_.queue->Enqueue([owner = owner_, work = std::move(work)] {
            if (owner.alive.lock()) work(*owner.bridge);
        });
    }

  private:
    Owner owner_;
};

class GooglePlayBillingBridge::BillingClientStateListener final
    : public BillingLibrary::BillingClientStateListener,
      QueuedListener {
  public:
    // productIds: what to query once the connection is set up.
    BillingClientStateListener(Owner owner, std::vector<std::string> productIds)
        : QueuedListener(std::move(owner)), productIds_(std::move(productIds)) {}
    void onBillingSetupFinished(const BillingLibrary::BillingResult& result) override {
        Post([code = result.getResponseCode(), message = result.getDebugMessage(),
              ids = productIds_](GooglePlayBillingBridge& bridge) {
            bridge.OnSetupFinished(code, message, ids);
        });
    }
    void onBillingServiceDisconnected() override {
        Post([](GooglePlayBillingBridge& bridge) { bridge.OnDisconnected(); });
    }

  private:
    const std::vector<std::string> productIds_;
};

class GooglePlayBillingBridge::BillingProductDetailsResponseListener final
    : public BillingLibrary::ProductDetailsResponseListener,
      QueuedListener {
  public:
    using QueuedListener::QueuedListener;
    void
    onProductDetailsResponse(const BillingLibrary::BillingResult& result,
                             const BillingLibrary::QueryProductDetailsResult& details) override {
        Post([code = result.getResponseCode(), message = result.getDebugMessage(), details](
                 GooglePlayBillingBridge& bridge) { bridge.OnDetails(code, message, details); });
    }
};

class GooglePlayBillingBridge::BillingPurchasesUpdatedListener final
    : public BillingLibrary::PurchasesUpdatedListener,
      QueuedListener {
  public:
    using QueuedListener::QueuedListener;
    void onPurchasesUpdated(const BillingLibrary::BillingResult& result,
                            const std::vector<BillingLibrary::Purchase>& purchases) override {
        Post([code = result.getResponseCode(), message = result.getDebugMessage(),
              purchases](GooglePlayBillingBridge& bridge) {
            bridge.OnPurchasesUpdated(code, message, purchases);
        });
    }
};

// Restore: the player's unconsumed purchases.
class GooglePlayBillingBridge::BillingPurchasesResponseListener final
    : public BillingLibrary::PurchasesResponseListener,
      QueuedListener {
  public:
    using QueuedListener::QueuedListener;
    void onQueryPurchasesResponse(const BillingLibrary::BillingResult& result,
                                  const std::vector<BillingLibrary::Purchase>& purchases) override {
        Post([code = result.getResponseCode(), purchases](GooglePlayBillingBridge& bridge) {
            bridge.OnRestoreResponse(code, purchases);
        });
    }
};

// The store said "already owned": find that purchase among the player's and answer the
// purchase with it.
class GooglePlayBillingBridge::BillingOwnedPurchaseRecoveryResponseListener final
    : public BillingLibrary::PurchasesResponseListener,
      QueuedListener {
  public:
    BillingOwnedPurchaseRecoveryResponseListener(Owner owner, PurchaseCallback callback,
                                                 std::string requestedProductId)
        : QueuedListener(std::move(owner)), callback_(std::move(callback)),
          requestedProductId_(std::move(requestedProductId)) {}
    void onQueryPurchasesResponse(const BillingLibrary::BillingResult& result,
                                  const std::vector<BillingLibrary::Purchase>& purchases) override {
        Post([code = result.getResponseCode(), message = result.getDebugMessage(), purchases,
              callback = callback_, id = requestedProductId_](GooglePlayBillingBridge&) {
            OnOwnedPurchases(callback, id, code, message, purchases);
        });
    }

  private:
    const PurchaseCallback callback_;
    const std::string requestedProductId_;
};

} // namespace Bus
