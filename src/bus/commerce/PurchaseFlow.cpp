/*
 * Runs one purchase from start to confirmation as a single coroutine: session, billing check,
 * server order, store purchase, cache entry, confirmation. The order goes into the cache before
 * the store is asked and the purchase before the server is, so an interrupted run can be taken up
 * by OrderRecoveryService. purchaseFlowRunning and the waiting overlay are switched on and off
 * together, and each exit in between has to switch them off. Rewards are granted by the recovery
 * service, not here.
 */
#include "bus/commerce/PurchaseFlow.h"

#include <optional>

#include "bus/commerce/OrderCache.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "bus/views/TopLayerView.h"
#include "host/Log.h"

namespace Bus {

namespace {

// A key without a text can come back as the key itself; that counts as missing, so players do not
// see raw keys.
std::string TextOr(const std::string& key, const std::string& fallback) {
    std::string text = ConfigCtrl::GetStringByKey(key);
    return text.empty() || text == key ? fallback : text;
}

void Tip(const std::string& key, const std::string& fallback) {
    TopLayerView::FloatingTextRaw(TextOr(key, fallback));
}

void StartFailedTip() {
    Tip(CustomLanguageKey::PurchaseStartFailed, "Unable to start purchase.");
}

// Without the game server nothing can be bought: say so, not that the purchase failed.
void NeedsServerTip() {
    Tip(CustomLanguageKey::PurchaseNeedsServer,
        "Playing offline: buying coins needs the game server.");
}

} // namespace

PurchaseFlow::PurchaseFlow(host::Component& runner, IPlatformBilling* billing,
                           GameServerApi& gameServerApi, OrderRecoveryService& orderRecoveryService,
                           EnsureSession ensureSession)
    : runner(runner), billing(billing), gameServerApi(gameServerApi),
      orderRecoveryService(orderRecoveryService), ensureSession(std::move(ensureSession)) {}

// Ignored without a definition or while a purchase runs. definition is kept as a pointer through
// the whole routine and has to outlive it.
void PurchaseFlow::StartPurchase(const RechargeProductDefinition* definition) {
    if (!definition || purchaseFlowRunning) return;
    runner.StartTask(PurchaseRoutine(definition));
}

std::string PurchaseFlow::ResolvePendingOrderNo(const std::string& createdOrderNo,
                                                const PlatformPurchaseResult& result) {
    if (result.AlreadyOwned && result.Purchase) return result.Purchase->ObfuscatedAccountId;
    return createdOrderNo;
}

void PurchaseFlow::BeginPurchaseFlowUi() {
    purchaseFlowRunning = true;
    PaymentWaitingOverlay::Show(TextOr("payment_processing", "Processing purchase..."));
}

void PurchaseFlow::EndPurchaseFlowUi() {
    purchaseFlowRunning = false;
    PaymentWaitingOverlay::Hide();
}

// Creates the order and retries once, after a 401 and a renewed session. The callback gets the
// latest answer: the first 401 if no session could be made, or the second answer even if it is a
// 401 too.
host::Task
PurchaseFlow::CreateRechargeOrderWithRetry(const RechargeProductDefinition* definition,
                                           std::function<void(CreateOrderResult)> callback) {
    RechargeCreateRequest request;
    request.product_id = definition->Id();
    std::optional<CreateOrderResult> answer;
    gameServerApi.CreateRechargeOrder(&runner, request,
                                      [&](CreateOrderResult r) { answer.emplace(std::move(r)); });
    co_await host::Wait::Until([&] { return answer.has_value(); });
    if (answer->StatusCode == 401) {
        bool done = false, ready = false;
        runner.StartTask(ensureSession([&](bool r) {
            ready = r;
            done = true;
        }));
        co_await host::Wait::Until([&] { return done; });
        if (ready) {
            // Cleared first, since the wait below would otherwise end at once on the old 401.
            answer.reset();
            gameServerApi.CreateRechargeOrder(
                &runner, request, [&](CreateOrderResult r) { answer.emplace(std::move(r)); });
            co_await host::Wait::Until([&] { return answer.has_value(); });
        }
    }
    callback(std::move(*answer));
}

host::Task PurchaseFlow::PurchaseRoutine(const RechargeProductDefinition* definition) {
    const std::string productId = definition->Id();
    // Leaves before the flag and overlay are switched on, so there is nothing to undo.
    if (productId.empty()) co_return;
    host::Log::Info("GoogleSdkBootstrapFlow: purchase flow started. key=" +
                    OrEmptyMark(StrOrEmpty(definition->Key)) + " productId=" + productId +
                    " rechargeType=" + ToString(definition->RechargeType) +
                    " slotId=" + std::to_string(definition->SlotId));
    BeginPurchaseFlowUi();

    bool sessionDone = false, sessionReady = false;
    runner.StartTask(ensureSession([&](bool ready) {
        sessionReady = ready;
        sessionDone = true;
    }));
    co_await host::Wait::Until([&] { return sessionDone; });
    if (!sessionReady) {
        host::Log::Warning("GoogleSdkBootstrapFlow: payment requires a valid Google session.");
        EndPurchaseFlowUi();
        NeedsServerTip();
        co_return;
    }
    // Checked before the order: an order created for a purchase that cannot start would be
    // queried again at every start.
    if (!billing || !billing->IsAvailable()) {
        host::Log::Warning("GoogleSdkBootstrapFlow: Google Play Billing bridge is unavailable.");
        EndPurchaseFlowUi();
        StartFailedTip();
        co_return;
    }

    std::optional<CreateOrderResult> created;
    co_await CreateRechargeOrderWithRetry(
        definition, [&](CreateOrderResult r) { created.emplace(std::move(r)); });
    // An order counts as created only with success, data and a non-empty number; a success without
    // a number is treated as a failure.
    std::string orderNo =
        created && created->Success && created->Data ? StrOrEmpty(created->Data->order_no) : "";
    if (orderNo.empty()) {
        host::Log::Warning(
            "GoogleSdkBootstrapFlow: create recharge order failed. productId=" + productId +
            " statusCode=" + std::to_string(created ? created->StatusCode : 0) +
            " error=" + OrEmptyMark(created ? StrOrEmpty(created->ErrorMessage) : "") +
            " rawBody=" + OrEmptyMark(created ? created->RawBody : ""));
        EndPurchaseFlowUi();
        if (!created || created->StatusCode == 0)
            NeedsServerTip(); // nothing answered
        else
            StartFailedTip();
        co_return;
    }
    host::Log::Info("GoogleSdkBootstrapFlow: recharge order created. key=" +
                    OrEmptyMark(StrOrEmpty(definition->Key)) + " productId=" + productId +
                    " orderNo=" + orderNo);
    // Recorded before the store opens: if the process ends during the purchase, the start-up pass
    // can still ask the server about this order.
    OrderCache::RecordCreatedOrder(definition, orderNo);

    std::optional<PlatformPurchaseResult> purchase;
    // The order number travels with the purchase, so that a record the store reports later can be
    // tied back to it.
    billing->Purchase(runner, definition, orderNo,
                      [&](const PlatformPurchaseResult& r) { purchase = r; });
    co_await host::Wait::Until([&] { return purchase.has_value(); });
    // Success without a record is a failure too, since the steps below need its token. The created
    // order stays cached.
    if (!purchase->Success || !purchase->Purchase) {
        host::Log::Warning("GoogleSdkBootstrapFlow: platform purchase failed. productId=" +
                           productId + " userCancelled=" + BoolText(purchase->UserCancelled) +
                           " error=" + OrEmptyMark(purchase->ErrorMessage));
        EndPurchaseFlowUi();
        if (purchase->UserCancelled)
            Tip("payment_canceled", "Purchase canceled.");
        else
            Tip(CustomLanguageKey::PaymentDeclined,
                "The store declined the payment. You were not charged.");
        co_return;
    }
    const PlatformPurchaseRecord record = *purchase->Purchase;
    host::Log::Info("GoogleSdkBootstrapFlow: platform purchase completed. orderNo=" + orderNo +
                    " productId=" + OrEmptyMark(record.ProductId) + " purchaseState=" +
                    OrEmptyMark(record.PurchaseState) + " orderId=" + OrEmptyMark(record.OrderId) +
                    " purchaseToken=" + GetTokenPrefix(record.PurchaseToken) +
                    " obfuscatedAccountId=" + OrEmptyMark(record.ObfuscatedAccountId));
    const std::string pendingOrderNo = ResolvePendingOrderNo(orderNo, *purchase);
    // The new order will not be used, as the purchase belongs to the earlier one; left in the
    // cache it would be queried at the next start.
    if (purchase->AlreadyOwned) {
        OrderCache::ForgetCreatedOrder(orderNo);
        host::Log::Warning("GoogleSdkBootstrapFlow: purchase reported already owned, switching to "
                           "recovery flow. createdOrderNo=" +
                           orderNo + " recoveredOrderNo=" + OrEmptyMark(pendingOrderNo) +
                           " productId=" + productId);
    }
    // Cached before anything goes to the server: from here on nothing can lose it.
    OrderCache::RecordPendingPurchase(pendingOrderNo, definition, record);
    if (record.PurchaseState == PurchaseStateName(2)) {
        // Not paid yet: the server cannot confirm it, so there is nothing to wait for. The
        // store reports it when it clears, and the cached purchase is granted then.
        host::Log::Info("GoogleSdkBootstrapFlow: purchase pending at the store. orderNo=" +
                        OrEmptyMark(pendingOrderNo) + " productId=" + productId);
        EndPurchaseFlowUi();
        Tip(CustomLanguageKey::PaymentPending,
            "Payment pending. Your coins arrive once it clears.");
        co_return;
    }
    PaymentWaitingOverlay::SetMessage(
        TextOr("payment_confirming", "Payment received. Waiting for confirmation..."));

    const std::string logIds =
        " orderNo=" + OrEmptyMark(pendingOrderNo) + " productId=" + OrEmptyMark(record.ProductId);
    // Empty means no answer yet, false an answered but unresolved purchase; the wait needs the two
    // kept apart.
    std::optional<bool> resolved;
    orderRecoveryService.ResolvePendingPurchase(runner, pendingOrderNo, record.PurchaseToken,
                                                [&](bool r) { resolved = r; });
    co_await host::Wait::Until([&] { return resolved.has_value(); });
    // Resolved also covers a purchase closed without a reward, so this does not prove that coins
    // were added.
    if (*resolved) {
        host::Log::Info("GoogleSdkBootstrapFlow: purchase resolved immediately." + logIds);
        EndPurchaseFlowUi();
        co_return;
    }
    host::Log::Warning("GoogleSdkBootstrapFlow: payment not yet confirmed by server, entering "
                       "waiting state." +
                       logIds + " purchaseToken=" + GetTokenPrefix(record.PurchaseToken));
    std::optional<bool> retried;
    // The first retry goes out at once; the interval applies from the second on. Another task
    // completing the entry in the meantime also reports true.
    orderRecoveryService.RetryUntilResolved(
        runner, pendingOrderNo, record.PurchaseToken, PurchaseConfirmTimeoutSeconds,
        PurchaseRetryIntervalSeconds, [&](bool r) { retried = r; });
    co_await host::Wait::Until([&] { return retried.has_value(); });
    // Ended before the result is looked at, so both outcomes release the flag and overlay.
    EndPurchaseFlowUi();
    if (*retried) {
        host::Log::Info("GoogleSdkBootstrapFlow: purchase resolved during waiting state." + logIds);
        co_return;
    }
    // The entry stays in the cache, and the next start-up pass sends it again.
    host::Log::Warning("GoogleSdkBootstrapFlow: payment confirmation timed out." + logIds);
    Tip(CustomLanguageKey::PaymentTimeout,
        "Not confirmed yet. Your coins arrive once the server confirms.");
}

} // namespace Bus
