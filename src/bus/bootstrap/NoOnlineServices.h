// Stand-ins for the services that are not built yet: each does nothing, says so in the log,
// and answers at once, so the bootstrap runs its whole order without them.
#pragma once

#include "bus/bootstrap/OnlineServices.h"

namespace Bus {

class NoPlatformBilling final : public IPlatformBilling {
  public:
    void Initialize(host::Component& runner,
                    std::function<void(bool, const std::string&)> done) override;
    void RestorePurchases(host::Component& runner, DoneCallback done) override;
    std::string GetLocalizedPrice(const RechargeProductDefinition&) const override { return ""; }
};

class NoOrderRecoveryService final : public IOrderRecoveryService {
  public:
    void RecoverStartup(host::Component& runner, IPlatformBilling* billing,
                        DoneCallback done) override;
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
