/*
 * Sets the hooks through which the online bootstrap reaches this game's payments, and registers
 * the desktop store. ConfigurePayments passes on factories rather than objects, so the billing
 * bridge and the reward adapter are made when those are called; PaymentStore later returns the
 * store kept in the engine's PaymentsSlot.
 */
#include "app/shop/PaymentServices.h"

#include "app/shop/CoinPacks.h"
#include "app/shop/PurchaseSheet.h"
#include "app/shop/TangleRewardAdapter.h"
#include "bus/billing/GooglePlayBillingBridge.h"
#include "bus/bootstrap/BootstrapServices.h"
#include "host/engine/Engine.h"
#include "host/plugins/NativePlugins.h"

namespace tangle {

namespace {
struct PaymentsSlot {
    std::shared_ptr<shop::DesktopBillingStore> store;
};
} // namespace

void ConfigurePayments(host::Engine& engine, const PaymentOptions& options) {
    Bus::BootstrapServices& services = Bus::BootstrapServices::Of(engine);
    // This hook and the next are set before the check for a store key, so rewards and coin amounts
    // are available without a store too.
    services.makeRewardAdapter = [] { return std::make_unique<TangleRewardAdapter>(); };
    services.coinAmountForSlot = &CoinPacks::TryGetCoinAmountForSlot;
    if (options.storeKey.empty()) return; // no store on this machine: billing stays off
    shop::DesktopBillingStore::Options store;
    store.storeKey = options.storeKey;
    store.purchasesFile = options.purchasesFile;
    store.culture = options.culture;
    store.completePendingAfterSeconds = options.completePendingAfterSeconds;
    std::optional<shop::StoreAnswer> scripted = options.scriptedAnswer;
    store.presentSheet = [scripted](const shop::SheetRequest& request,
                                    std::function<void(shop::StoreAnswer)> answer) {
        shop::PurchaseSheet::Open(request, std::move(answer));
        if (scripted) shop::PurchaseSheet::Press(*scripted);
    };
    engine.Service<PaymentsSlot>().store = shop::DesktopBillingStore::Register(engine, store);
    // The factory keeps this pointer, so the engine has to outlive it.
    host::Engine* world = &engine;
    services.makeBilling = [world](const Bus::GoogleSdkLocalConfig&) {
        return std::make_unique<Bus::GooglePlayBillingBridge>(host::NativePlugins::Of(*world));
    };
}

// Null while no store has been registered, as after an empty store key.
std::shared_ptr<shop::DesktopBillingStore> PaymentStore(host::Engine& engine) {
    return engine.Service<PaymentsSlot>().store;
}

} // namespace tangle
