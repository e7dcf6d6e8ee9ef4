// The store's billing library as the game calls it: a client built once with the activity and
// the purchases-updated listener, connected, then asked for product details, to launch a
// purchase, to list, acknowledge or consume the player's purchases. Each answer comes through
// a listener on the library's own thread; launchBillingFlow answers at once whether the
// purchase sheet could open, its outcome arrives at the purchases-updated listener. No call
// throws: every failure is a BillingResult.
//
// The library itself is whatever this process installed for the engine (InstallLibrary): the
// device's billing library behind this same surface, or the desktop store stand-in. Callers
// only see this surface, so one replaces the other without a change on their side.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "bus/billing/library/BillingFlowParams.h"
#include "bus/billing/library/BillingListeners.h"
#include "bus/billing/library/BillingResult.h"
#include "bus/billing/library/ProductDetails.h"
#include "bus/billing/library/Purchase.h"
#include "host/engine/EngineFwd.h"
#include "host/plugins/NativePlugins.h"

namespace Bus::BillingLibrary {

// Whether the app takes purchases whose payment clears later (reported pending first).
class PendingPurchasesParams {
  public:
    class Builder {
      public:
        Builder& enableOneTimeProducts() {
            oneTimeProducts_ = true;
            return *this;
        }
        PendingPurchasesParams build() const {
            PendingPurchasesParams params;
            params.oneTimeProducts_ = oneTimeProducts_;
            return params;
        }

      private:
        bool oneTimeProducts_ = false;
    };
    static Builder newBuilder() { return {}; }
    bool isOneTimeProductsEnabled() const { return oneTimeProducts_; }

  private:
    bool oneTimeProducts_ = false;
};

class BillingClient {
  public:
    class Builder {
      public:
        Builder& setListener(std::shared_ptr<PurchasesUpdatedListener> listener) {
            listener_ = std::move(listener);
            return *this;
        }
        // The library reconnects by itself when a call finds the connection lost.
        Builder& enableAutoServiceReconnection() {
            autoServiceReconnection_ = true;
            return *this;
        }
        Builder& enablePendingPurchases(PendingPurchasesParams params) {
            pendingPurchases_ = params;
            return *this;
        }
        // A client of the engine's installed library; null when none is installed or no
        // listener was set (the library would have nowhere to report purchases).
        std::shared_ptr<BillingClient> build() const;

        // What the library builds from.
        const host::NativeActivity& getActivity() const { return activity_; }
        const std::shared_ptr<PurchasesUpdatedListener>& getListener() const { return listener_; }
        bool isAutoServiceReconnectionEnabled() const { return autoServiceReconnection_; }
        // Null when pending purchases were not enabled.
        const PendingPurchasesParams* getPendingPurchasesParams() const {
            return pendingPurchases_ ? &*pendingPurchases_ : nullptr;
        }

      private:
        friend class BillingClient;
        host::Engine* engine_ = nullptr;
        host::NativeActivity activity_;
        std::shared_ptr<PurchasesUpdatedListener> listener_;
        bool autoServiceReconnection_ = false;
        std::optional<PendingPurchasesParams> pendingPurchases_;
    };

    // A builder for the current engine's library.
    static Builder newBuilder(const host::NativeActivity& activity);

    virtual ~BillingClient() = default;
    virtual void startConnection(std::shared_ptr<BillingClientStateListener> listener) = 0;
    virtual void
    queryProductDetailsAsync(const QueryProductDetailsParams& params,
                             std::shared_ptr<ProductDetailsResponseListener> listener) = 0;
    virtual BillingResult launchBillingFlow(const host::NativeActivity& activity,
                                            const BillingFlowParams& params) = 0;
    virtual void queryPurchasesAsync(const QueryPurchasesParams& params,
                                     std::shared_ptr<PurchasesResponseListener> listener) = 0;
    virtual void
    acknowledgePurchase(const AcknowledgePurchaseParams& params,
                        std::shared_ptr<AcknowledgePurchaseResponseListener> listener) = 0;
    virtual void consumeAsync(const ConsumeParams& params,
                              std::shared_ptr<ConsumeResponseListener> listener) = 0;
};

// Builds a client from what the builder collected.
using Library = std::function<std::shared_ptr<BillingClient>(const BillingClient::Builder&)>;

// Makes `library` the engine's billing library, replacing an earlier one (a wrapper may take
// the installed one and install itself around it).
void InstallLibrary(host::Engine& engine, Library library);
// The engine's library; empty when none is installed.
Library InstalledLibrary(host::Engine& engine);

} // namespace Bus::BillingLibrary
