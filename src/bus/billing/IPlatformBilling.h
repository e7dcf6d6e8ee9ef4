// IPlatformBilling: the store behind one small interface. All calls and all callbacks happen
// on the main thread; the runner is the object whose frame loop may run the bridge's tasks.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bus/billing/PlatformPurchase.h"
#include "host/objects/Component.h"

namespace Bus {

struct RechargeProductDefinition;

using BillingInitializeCallback = std::function<void(bool success, const std::string& message)>;
using PurchaseCallback = std::function<void(const PlatformPurchaseResult&)>;
using RestoreCallback = std::function<void(const std::vector<PlatformPurchaseRecord>&)>;

class IPlatformBilling {
  public:
    virtual ~IPlatformBilling() = default;
    virtual bool IsAvailable() const = 0;
    virtual bool IsReady() const = 0;
    // Connects and loads the store details (localized prices) of the given products.
    virtual void Initialize(host::Component& runner,
                            const std::vector<const RechargeProductDefinition*>& products,
                            BillingInitializeCallback callback) = 0;
    // The store's formatted price of a product; "" when none is known.
    virtual std::string GetLocalizedPrice(const std::string& productId) const = 0;
    // Buys one product; the account id travels with the purchase and comes back in its record.
    virtual void Purchase(host::Component& runner, const RechargeProductDefinition* definition,
                          const std::string& obfuscatedAccountId, PurchaseCallback callback) = 0;
    // The purchases the store still holds for the player (every unconsumed one).
    virtual void RestorePurchases(host::Component& runner, RestoreCallback callback) = 0;
    // Purchases the store reports while none is being bought (a pending one it completed
    // later). A store that never does so may ignore the listener.
    virtual void SetLatePurchaseListener(RestoreCallback listener) { (void)listener; }
};

} // namespace Bus
