// IRuntimeBootstrapFlow: what the online facade needs of the registered online bootstrap flow.
// The bootstrap flow implements it and registers itself with GoogleSdkRuntime; the game never
// sees it directly.
#pragma once

#include <functional>
#include <string>

#include "bus/server/ServiceResult.h"
#include "host/objects/Component.h"
#include "host/time/Task.h"
#include "wire/RedeemRecords.h"

namespace Bus {

// A product of the recharge catalogue; the facade only passes it on.
struct RechargeProductDefinition;

using RedeemCallback = std::function<void(bool success, const std::string& message)>;
using RedeemDetailedCallback = std::function<void(const ServiceResult<RedeemResponseData>&)>;
using AccountResetCallback = std::function<void(bool success, const std::string& message)>;

class IRuntimeBootstrapFlow {
  public:
    virtual ~IRuntimeBootstrapFlow() = default;

    // The component whose frame loop runs the flow's tasks; the flow counts as gone once it
    // is destroyed.
    virtual host::Component& Runner() = 0;

    virtual bool HasValidTokenRecord() const = 0;
    // The game reaches the server now: signed in this run and not fallen back to offline.
    // A token kept from an earlier run alone does not count.
    virtual bool IsOnline() const { return HasValidTokenRecord(); }
    virtual bool HasBillingPlatform() const = 0;
    virtual bool IsBootstrapCompleted() const = 0;
    // The store's localized price of definition; empty when not known.
    virtual std::string
    GetLocalizedStorePrice(const RechargeProductDefinition& definition) const = 0;
    virtual void StartPurchase(const RechargeProductDefinition* definition,
                               std::function<void()> legacyGrantAction) = 0;
    virtual host::Task RedeemRoutine(std::string code, RedeemCallback callback) = 0;
    virtual host::Task RedeemDetailedRoutine(std::string code, RedeemDetailedCallback callback) = 0;
    virtual host::Task AccountResetRoutine(AccountResetCallback callback) = 0;
    virtual void MarkCloudSaveDirty(const std::string& reason) = 0;
    virtual void SaveCloudSaveNow(const std::string& reason) = 0;
};

} // namespace Bus
