/*
 * Forwards static calls to the bootstrap flow registered with the current engine, and falls back
 * to false, nullptr, the given price or no action when there is none. Two records held as engine
 * services carry the state: the registration and the suppression depth. Calls to the flow go
 * through BootstrapFlow, which first checks that the flow's runner still exists. Routines are
 * started as tasks on that runner, so their results come later through the callback.
 */
#include "bus/runtime/GoogleSdkRuntime.h"

#include <utility>

#include "host/engine/Engine.h"

namespace Bus {

namespace {

// The registered flow of one engine: two engines in one process (two devices in a test) each
// reach their own online layer.
struct Registration {
    // Not owned; usable only while runner still refers to a live component, which is why the two
    // are set together.
    IRuntimeBootstrapFlow* flow = nullptr;
    host::Ref<host::Component> runner;
};

Registration* Registered() {
    host::Engine* engine = host::Engine::CurrentOrNull();
    return engine ? &engine->Service<Registration>() : nullptr;
}

// How deep the engine's cloud-save notices are suppressed (a snapshot being applied).
struct NoticeSuppression {
    int depth = 0;
};

NoticeSuppression* Suppression() {
    host::Engine* engine = host::Engine::CurrentOrNull();
    return engine ? &engine->Service<NoticeSuppression>() : nullptr;
}

bool NoticesSuppressed() {
    NoticeSuppression* s = Suppression();
    return s && s->depth > 0;
}

} // namespace

IRuntimeBootstrapFlow* GoogleSdkRuntime::BootstrapFlow() {
    Registration* r = Registered();
    if (!r) return nullptr;
    // A flow whose object was destroyed without unregistering counts as gone.
    if (r->flow && !r->runner) r->flow = nullptr;
    return r->flow;
}

void GoogleSdkRuntime::Register(IRuntimeBootstrapFlow* bootstrapFlow) {
    // Registering nullptr clears the current engine's record, whichever flow it held.
    if (!bootstrapFlow) {
        if (Registration* r = Registered()) *r = {};
        return;
    }
    // Taken from the flow's own runner, so the flow lands in its own engine even when another one
    // is current.
    Registration& r = bootstrapFlow->Runner().engine().Service<Registration>();
    r.flow = bootstrapFlow;
    r.runner = &bootstrapFlow->Runner();
}

void GoogleSdkRuntime::Unregister(IRuntimeBootstrapFlow* bootstrapFlow) {
    // The current engine's: a flow leaves while its engine runs it or tears it down, and an
    // engine's registration goes with the engine.
    Registration* r = Registered();
    // Only the flow on record can clear it: if B has replaced A, a late Unregister(A) leaves B in
    // place.
    if (bootstrapFlow && r && r->flow == bootstrapFlow) {
        r->flow = nullptr;
        r->runner.Reset();
    }
}

bool GoogleSdkRuntime::CanUseOnlineFeatures() {
    auto* flow = BootstrapFlow();
    return flow && flow->HasValidTokenRecord();
}

bool GoogleSdkRuntime::IsOnline() {
    auto* flow = BootstrapFlow();
    return flow && flow->IsOnline();
}

bool GoogleSdkRuntime::CanUsePayments() {
    auto* flow = BootstrapFlow();
    // The order matters: CanUseOnlineFeatures is false without a flow, which keeps the null
    // pointer from being dereferenced.
    return CanUseOnlineFeatures() && flow->HasBillingPlatform();
}

bool GoogleSdkRuntime::IsBootstrapCompleted() {
    auto* flow = BootstrapFlow();
    return flow && flow->IsBootstrapCompleted();
}

std::string GoogleSdkRuntime::GetLocalizedPrice(const RechargeProductDefinition* definition,
                                                const std::string& fallbackPrice) {
    auto* flow = BootstrapFlow();
    if (!flow || !definition) return fallbackPrice;
    std::string price = flow->GetLocalizedStorePrice(*definition);
    // An empty price from the store counts as unknown.
    return price.empty() ? fallbackPrice : price;
}

void GoogleSdkRuntime::StartPurchase(const RechargeProductDefinition* definition,
                                     std::function<void()> legacyGrantAction) {
    // Without a flow legacyGrantAction is dropped, not run, so nothing is granted.
    if (auto* flow = BootstrapFlow()) flow->StartPurchase(definition, std::move(legacyGrantAction));
}

void GoogleSdkRuntime::Redeem(const std::string& code, RedeemCallback callback) {
    // Without a flow the callback is not called; a caller that waits for it has to check for a
    // flow first. The same holds for RedeemDetailed and SignOut.
    if (auto* flow = BootstrapFlow())
        flow->Runner().StartTask(flow->RedeemRoutine(code, std::move(callback)));
}

void GoogleSdkRuntime::RedeemDetailed(const std::string& code, RedeemDetailedCallback callback) {
    if (auto* flow = BootstrapFlow())
        flow->Runner().StartTask(flow->RedeemDetailedRoutine(code, std::move(callback)));
}

void GoogleSdkRuntime::SignOut(AccountResetCallback callback) {
    if (auto* flow = BootstrapFlow())
        flow->Runner().StartTask(flow->AccountResetRoutine(std::move(callback)));
}

void GoogleSdkRuntime::SwitchAccount(AccountResetCallback callback) {
    SignOut(std::move(callback));
}

void GoogleSdkRuntime::MarkCloudSaveDirty(const std::string& reason) {
    // A notice that arrives while suppressed is dropped, not queued; nothing replays it when the
    // depth returns to 0.
    if (NoticesSuppressed()) return;
    if (auto* flow = BootstrapFlow()) flow->MarkCloudSaveDirty(reason);
}

void GoogleSdkRuntime::SaveCloudSaveNow(const std::string& reason) {
    if (NoticesSuppressed()) return;
    if (auto* flow = BootstrapFlow()) flow->SaveCloudSaveNow(reason);
}

void GoogleSdkRuntime::SuppressCloudSaveNotifications(bool suppress) {
    NoticeSuppression* s = Suppression();
    if (!s) return;
    // Two nested holds bring the depth to 2; the first release leaves 1, so notices stay blocked
    // until the second. A release at 0 is ignored, which keeps the depth from going negative and
    // cancelling a later hold.
    if (suppress)
        ++s->depth;
    else if (s->depth > 0)
        --s->depth;
}

int GoogleSdkRuntime::SuppressDirtyDepth() {
    NoticeSuppression* s = Suppression();
    return s ? s->depth : 0;
}

} // namespace Bus
