// The services the online bootstrap builds and drives, seen through the interfaces it calls.
// Payments and cloud save implement them; until they do, NoOnlineServices.h stands in with
// honest no-ops. Every callback runs exactly once, on the main thread; the runner is the
// object on whose frame loop the service may run tasks (the bootstrap flow).
//
// The bootstrap's calls, in order: billing Initialize → (with a valid token) billing
// RestorePurchases → cloud save TryInitialSync → order recovery RecoverStartup. During play the
// facade's notices reach the cloud save service through MarkDirty and SaveNow.
#pragma once

#include <functional>
#include <string>

#include "host/objects/Component.h"

namespace Bus {

struct RechargeProductDefinition;

using DoneCallback = std::function<void()>;

// The store's billing library behind one bridge. It reads the product catalogue itself.
class IPlatformBilling {
  public:
    virtual ~IPlatformBilling() = default;
    virtual void Initialize(host::Component& runner,
                            std::function<void(bool success, const std::string& message)> done) = 0;
    // Re-reads owned purchases; the bootstrap does not examine them.
    virtual void RestorePurchases(host::Component& runner, DoneCallback done) = 0;
    // The store's localized price of a product; "" when not known.
    virtual std::string GetLocalizedPrice(const RechargeProductDefinition& definition) const = 0;
};

// Resubmits paid purchases that were not yet granted, from the persisted order cache
// ("google_sdk_order_cache"), which survives sign-out.
class IOrderRecoveryService {
  public:
    virtual ~IOrderRecoveryService() = default;
    virtual void RecoverStartup(host::Component& runner, IPlatformBilling* billing,
                                DoneCallback done) = 0;
};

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
