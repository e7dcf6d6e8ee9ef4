// The services the online bootstrap builds and drives, seen through the interfaces it calls.
// Billing (bus/billing) and order recovery (bus/commerce) have their own headers; until cloud
// save is built, NoOnlineServices.h stands in with honest no-ops. Every callback runs exactly once,
// on the main thread; the runner is the object on whose frame loop the service may run tasks (the
// bootstrap flow).
//
// The bootstrap's calls, in order: billing Initialize → (with a valid token) billing
// RestorePurchases → cloud save TryInitialSync → order recovery RecoverStartup. During play the
// facade's notices reach the cloud save service through MarkDirty and SaveNow.
#pragma once

#include <functional>
#include <string>

#include "bus/billing/IPlatformBilling.h"
#include "host/objects/Component.h"

namespace Bus {

using DoneCallback = std::function<void()>;

// The cloud copy of the player's progress.
class ICloudSaveService {
  public:
    virtual ~ICloudSaveService() = default;
    // A change worth saving; the service decides when to upload.
    virtual void MarkDirty(host::Component& runner, const std::string& reason,
                           bool canUseOnlineFeatures) = 0;
    // A change that asks for an upload now.
    virtual void SaveNow(host::Component& runner, const std::string& reason,
                         bool canUseOnlineFeatures) = 0;
    // Reconciles the local progress with the cloud copy once the player is signed in.
    virtual void TryInitialSync(host::Component& runner, DoneCallback done) = 0;
};

// The locale of the legal documents the sign-in screen shows.
class ILegalLocaleProvider {
  public:
    virtual ~ILegalLocaleProvider() = default;
    virtual std::string GetLegalLocale() const = 0;
};

} // namespace Bus
