/*
 * Answers every billing and cloud save request on the spot, without starting a task, so callers
 * waiting on a callback never stall. Purchases fail with a fixed message, restores give an empty
 * list, and save notices are dropped.
 */
#include "bus/bootstrap/NoOnlineServices.h"

#include "host/Log.h"

namespace Bus {

void NoPlatformBilling::Initialize(host::Component&,
                                   const std::vector<const RechargeProductDefinition*>&,
                                   BillingInitializeCallback callback) {
    host::Log::Info("NoPlatformBilling: no billing library in this build; purchases are off.");
    // False does not stop the bootstrap, which waits only for the answer.
    if (callback) callback(false, UnavailableMessage);
}

void NoPlatformBilling::Purchase(host::Component&, const RechargeProductDefinition*,
                                 const std::string&, PurchaseCallback callback) {
    PlatformPurchaseResult failure;
    failure.ErrorMessage = UnavailableMessage;
    if (callback) callback(failure);
}

void NoPlatformBilling::RestorePurchases(host::Component&, RestoreCallback callback) {
    host::Log::Info("NoPlatformBilling: no purchases to restore.");
    // The empty list lets the restore step finish with nothing to adopt.
    if (callback) callback({});
}

// MarkDirty and SaveNow share the flag, so whichever comes first writes the single log line.
void NoCloudSaveService::Drop(const std::string& reason) {
    if (told_) return;
    told_ = true;
    host::Log::Info("NoCloudSaveService: cloud save is not built yet; progress stays on this "
                    "device. reason=" +
                    reason);
}

void NoCloudSaveService::MarkDirty(host::Component&, const std::string& reason, bool) {
    Drop(reason);
}

void NoCloudSaveService::SaveNow(host::Component&, const std::string& reason, bool) {
    Drop(reason);
}

void NoCloudSaveService::TryInitialSync(host::Component&, DoneCallback done) {
    host::Log::Info("NoCloudSaveService: no initial sync; the local progress is kept.");
    if (done) done();
}

} // namespace Bus
