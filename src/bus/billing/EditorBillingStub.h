// EditorBillingStub: billing for a build that has no store at all. It knows no prices and
// answers every purchase at once as paid, with a fresh random token that no store issued: the
// game server refuses such a token, so nothing is ever granted through it (and nobody paid).
// It lets the purchase flow run from end to end where there is no store to talk to.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "bus/billing/IPlatformBilling.h"

namespace Bus {

class EditorBillingStub final : public IPlatformBilling {
  public:
    static constexpr const char* OrderIdPrefix = "EDITOR_";

    bool IsAvailable() const override { return true; }
    bool IsReady() const override { return isReady_; }
    void Initialize(host::Component& runner,
                    const std::vector<const RechargeProductDefinition*>& products,
                    BillingInitializeCallback callback) override;
    std::string GetLocalizedPrice(const std::string& productId) const override;
    void Purchase(host::Component& runner, const RechargeProductDefinition* definition,
                  const std::string& obfuscatedAccountId, PurchaseCallback callback) override;
    void RestorePurchases(host::Component& runner, RestoreCallback callback) override;

    // The local time as 100-nanosecond ticks since 0001-01-01 (the stub's order ids).
    static int64_t LocalTicksNow();

  private:
    std::map<std::string, std::string> prices_;
    bool isReady_ = false;
};

} // namespace Bus
