#include "bus/bootstrap/NoOnlineServices.h"

#include "host/Log.h"

namespace Bus {

void NoPlatformBilling::Initialize(host::Component&,
                                   std::function<void(bool, const std::string&)> done) {
    host::Log::Info("NoPlatformBilling: no billing library in this build; purchases are off.");
    if (done) done(false, "Billing is not available.");
}

void NoPlatformBilling::RestorePurchases(host::Component&, DoneCallback done) {
    host::Log::Info("NoPlatformBilling: no purchases to restore.");
    if (done) done();
}

void NoOrderRecoveryService::RecoverStartup(host::Component&, IPlatformBilling*,
                                            DoneCallback done) {
    host::Log::Info("NoOrderRecoveryService: order recovery is not built yet; the order cache "
                    "is left as it is.");
    if (done) done();
}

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
