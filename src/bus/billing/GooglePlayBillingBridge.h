// GooglePlayBillingBridge: the system's only contact with the store. It calls the store's
// billing library through its client surface (library/BillingClient.h): connects and loads
// product details, launches a purchase with the server's order number as account id, recovers
// an already-owned purchase and lists the unconsumed ones. It never consumes or acknowledges:
// the game server verifies every token and consumes it.
//
// The library calls its listeners on its own thread; they read the response code and message
// there and hand the rest to the BillingCallbackDispatcher (GooglePlayBillingListeners.cpp),
// so every bit of bridge state is touched on the main thread only. Nothing is retried inside the
// bridge; every failure ends in the waiting callback with a clear message.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bus/billing/BillingCallbackDispatcher.h"
#include "bus/billing/IPlatformBilling.h"
#include "bus/billing/library/BillingClient.h"
#include "host/plugins/NativePlugins.h"

namespace Bus {

class GooglePlayBillingBridge final : public IPlatformBilling {
  public:
    static constexpr int BillingResponseOk = BillingLibrary::Ok;
    static constexpr int BillingResponseUserCanceled = BillingLibrary::UserCanceled;
    static constexpr int BillingResponseItemAlreadyOwned = BillingLibrary::ItemAlreadyOwned;

    static constexpr const char* NotConfiguredMessage =
        "Google Play Billing product is not configured.";
    static constexpr const char* NoActivityMessage = "Stagehost currentActivity is unavailable.";
    static constexpr const char* SetupFailedMessage = "Google Play Billing setup failed.";
    static constexpr const char* QueryFailedMessage = "Google Play Billing product query failed.";
    static constexpr const char* NoDetailsMessage =
        "Google Play returned no product details. Check SKU, track, tester account, and install "
        "source.";
    static constexpr const char* ClientUnavailableMessage =
        "Google Play Billing client is unavailable.";
    static constexpr const char* LaunchFailedMessage =
        "Failed to launch Google Play purchase flow.";
    static constexpr const char* NoRecordsMessage = "Google Play returned no purchase records.";
    static constexpr const char* CancelledMessage =
        "Google Play purchase was cancelled by the user.";
    static constexpr const char* PurchaseFailedMessage = "Google Play purchase failed.";
    static constexpr const char* AlreadyOwnedMessage =
        "Google Play reports this item is already owned.";
    static constexpr const char* AlreadyOwnedNoRecordMessage =
        "Google Play reports this item is already owned, but no active purchase record was "
        "returned.";

    // plugins: the engine's door to the platform, which names the current activity. The
    // client is built from the library installed for the engine (BillingLibrary::InstallLibrary).
    explicit GooglePlayBillingBridge(host::NativePlugins& plugins);
    ~GooglePlayBillingBridge() override;

    bool IsAvailable() const override { return true; }
    bool IsReady() const override { return isReady; }
    void Initialize(host::Component& runner,
                    const std::vector<const RechargeProductDefinition*>& products,
                    BillingInitializeCallback callback) override;
    std::string GetLocalizedPrice(const std::string& productId) const override;
    void Purchase(host::Component& runner, const RechargeProductDefinition* definition,
                  const std::string& obfuscatedAccountId, PurchaseCallback callback) override;
    void RestorePurchases(host::Component& runner, RestoreCallback callback) override;
    // Empty: purchases reported while none was waiting are dropped (the store keeps them
    // owned, and the next restore finds them).
    void SetLatePurchaseListener(RestoreCallback listener) override {
        latePurchaseListener = std::move(listener);
    }

    static std::vector<PlatformPurchaseRecord>
    ParsePurchases(const std::vector<BillingLibrary::Purchase>& purchases);

  private:
    // The library's listeners, implemented on the bridge's side (GooglePlayBillingListeners.cpp).
    struct Alive {};
    class QueuedListener;
    class BillingClientStateListener;
    class BillingProductDetailsResponseListener;
    class BillingPurchasesUpdatedListener;
    class BillingPurchasesResponseListener;
    class BillingOwnedPurchaseRecoveryResponseListener;
    // What each listener holds of its owner bridge: a bridge gone by the time the dispatcher
    // runs the work drops it.
    struct Owner {
        GooglePlayBillingBridge* bridge;
        std::weak_ptr<Alive> alive;
        std::shared_ptr<BillingCallbackDispatcher::Queue> queue;
    };
    Owner Self() const {
        return {const_cast<GooglePlayBillingBridge*>(this), alive_, dispatcherQueue};
    }

    bool EnsureDispatcher();
    void Connect();
    void QueryDetails(const std::vector<std::string>& ids);
    void QueryOnDemand(const std::string& productId);
    void LaunchPendingPurchase();
    void CompleteInitialization(bool success, const std::string& message);
    void FailPendingPurchase(bool userCancelled, const std::string& message);
    void RecoverOwnedPurchase(PurchaseCallback callback, const std::string& requestedProductId);

    void OnSetupFinished(int code, const std::string& message, std::vector<std::string> ids);
    void OnDisconnected();
    void OnDetails(int code, const std::string& message,
                   const BillingLibrary::QueryProductDetailsResult& result);
    void OnPurchasesUpdated(int code, const std::string& message,
                            const std::vector<BillingLibrary::Purchase>& purchases);
    void OnRestoreResponse(int code, const std::vector<BillingLibrary::Purchase>& purchases);
    static void OnOwnedPurchases(const PurchaseCallback& callback,
                                 const std::string& requestedProductId, int code,
                                 const std::string& message,
                                 const std::vector<BillingLibrary::Purchase>& purchases);

    std::string LoadedIds() const;
    std::string PendingProductId() const;

    host::NativePlugins& plugins_;
    std::shared_ptr<Alive> alive_ = std::make_shared<Alive>();
    std::map<std::string, std::string> localizedPrices;
    std::map<std::string, BillingLibrary::ProductDetails> productDetailsById;
    std::shared_ptr<BillingLibrary::BillingClient> billingClient; // built once, then reused
    std::shared_ptr<BillingCallbackDispatcher::Queue> dispatcherQueue;
    std::shared_ptr<BillingLibrary::PurchasesUpdatedListener> purchasesUpdatedListener;
    BillingInitializeCallback initializeCallback;
    PurchaseCallback purchaseCallback;
    RestoreCallback restoreCallback;
    RestoreCallback latePurchaseListener;
    std::vector<std::string> lastProductIds;
    const RechargeProductDefinition* pendingPurchaseDefinition = nullptr;
    std::string pendingPurchaseObfuscatedAccountId;
    bool isReady = false;
};

} // namespace Bus
