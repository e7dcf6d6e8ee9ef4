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
    services.makeRewardAdapter = [] { return std::make_unique<TangleRewardAdapter>(); };
    services.coinAmountForSlot = &CoinPacks::TryGetCoinAmountForSlot;
    // No store on this machine: billing stays off (a tap on a pack creates no order and says
    // the purchase cannot start). Not EditorBillingStub: its purchases carry tokens no store
    // issued, which the server refuses, so the player would wait for a confirmation that
    // can never come, and the refused purchase would be sent again at every start.
    if (options.storeKey.empty()) return;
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
