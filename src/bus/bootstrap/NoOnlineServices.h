// Stand-ins for the services that are not built yet: each does nothing, says so in the log,
// and answers at once, so the bootstrap runs its whole order without them.
#pragma once

#include "bus/bootstrap/OnlineServices.h"

namespace Bus {

class NoPlatformBilling final : public IPlatformBilling {
  public:
    static constexpr const char* UnavailableMessage = "Billing is not available.";
    bool IsAvailable() const override { return false; }
    bool IsReady() const override { return false; }
    void Initialize(host::Component& runner,
                    const std::vector<const RechargeProductDefinition*>& products,
                    BillingInitializeCallback callback) override;
    std::string GetLocalizedPrice(const std::string&) const override { return ""; }
    void Purchase(host::Component& runner, const RechargeProductDefinition* definition,
                  const std::string& obfuscatedAccountId, PurchaseCallback callback) override;
    void RestorePurchases(host::Component& runner, RestoreCallback callback) override;
};

class NoCloudSaveService final : public ICloudSaveService {
  public:
    void MarkDirty(host::Component& runner, const std::string& reason,
                   bool canUseOnlineFeatures) override;
    void SaveNow(host::Component& runner, const std::string& reason,
                 bool canUseOnlineFeatures) override;
    void TryInitialSync(host::Component& runner, DoneCallback done) override;

  private:
    void Drop(const std::string& reason);
    bool told_ = false; // the first dropped notice is logged; the rest would only repeat it
};

} // namespace Bus
