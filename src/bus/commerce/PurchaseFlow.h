// PurchaseFlow: one tap on a coin-shop button → a paid, server-confirmed and rewarded purchase.
// It makes sure the server token is fresh, shows the waiting overlay, creates a server order
// (cached at once), launches the store purchase with the order number as account id, caches
// the paid purchase before anything is sent, and lets order recovery submit it, retrying every
// 1.5 s for up to 15 s. A purchase the server has not confirmed by then stays cached and is
// finished by the next start-up. One purchase at a time; every failure ends the overlay and
// floats one tip.
#pragma once

#include <functional>
#include <string>

#include "bus/billing/IPlatformBilling.h"
#include "bus/commerce/OrderRecoveryService.h"
#include "bus/commerce/RechargeProductDefinition.h"
#include "bus/server/GameServerApi.h"
#include "host/objects/Component.h"
#include "host/time/Task.h"

namespace Bus {

using CreateOrderResult = ServiceResult<RechargeCreateResponseData>;

class PurchaseFlow {
  public:
    static constexpr float PurchaseConfirmTimeoutSeconds = 15.0f;
    static constexpr float PurchaseRetryIntervalSeconds = 1.5f;

    // Makes the server token usable (interactive sign-in allowed); calls back once.
    using EnsureSession = std::function<host::Task(std::function<void(bool ready)> callback)>;

    PurchaseFlow(host::Component& runner, IPlatformBilling* billing, GameServerApi& gameServerApi,
                 OrderRecoveryService& orderRecoveryService, EnsureSession ensureSession);

    // Ignored without a definition or while a purchase runs.
    void StartPurchase(const RechargeProductDefinition* definition);
    bool PurchaseFlowRunning() const { return purchaseFlowRunning; }

    static std::string ResolvePendingOrderNo(const std::string& createdOrderNo,
                                             const PlatformPurchaseResult& purchaseResult);

  private:
    host::Task PurchaseRoutine(const RechargeProductDefinition* definition);
    host::Task CreateRechargeOrderWithRetry(const RechargeProductDefinition* definition,
                                            std::function<void(CreateOrderResult)> callback);
    void BeginPurchaseFlowUi();
    void EndPurchaseFlowUi();

    host::Component& runner;
    IPlatformBilling* billing;
    GameServerApi& gameServerApi;
    OrderRecoveryService& orderRecoveryService;
    EnsureSession ensureSession;
    bool purchaseFlowRunning = false;
};

} // namespace Bus
