/*
 * Drives a purchase through a running engine and reads the result back from three places: the coin
 * balance, the captured log and the order cache. Buy starts the purchase, steps frames until the
 * waiting overlay has come and gone, then derives the order state from log lines, so the wording
 * of those lines is part of its contract. SettlePending answers purchases left open and steps on
 * until the cache holds no unconfirmed one. The functions here that take no engine rely on the
 * caller having made the right one current.
 */
#include "app/sim/PurchaseRun.h"

#include "app/shop/PaymentServices.h"

#include <chrono>
#include <thread>

#include "bus/bootstrap/GoogleSdkBootstrapFlow.h"
#include "bus/commerce/OrderCache.h"
#include "bus/commerce/PaymentWaitingOverlay.h"
#include "bus/commerce/RechargeProductCatalog.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/economy/CoinsManager.h"
#include "game/save/Progress.h"
#include "host/Log.h"
#include "host/engine/Engine.h"
#include "wire/Record.h"

namespace tangle::sim {

namespace {

// The value after "key=" in a log line, up to the next space.
std::string Field(const std::string& line, const std::string& key) {
    // For "orderNo=A1 x=2" and key "orderNo" this gives "A1". When no space follows, find returns
    // npos and the oversized length makes substr run to the end of the line. A missing key gives
    // an empty string.
    size_t at = line.find(key + "=");
    if (at == std::string::npos) return "";
    at += key.size() + 1;
    return line.substr(at, line.find(' ', at) - at);
}

} // namespace

int CoinBalance() {
    // The live manager comes first, since coins shown on the level screen may differ from the
    // stored count. Without a manager the stored progress is read.
    if (CoinsManager* coins = CoinsManager::Instance()) return coins->collectedCoins;
    return Progress::Current().Coins();
}

// Any name other than the three tested becomes Buy, so a misspelled answer would go through as a
// purchase. Callers must check the name first, as the --store-answer option does.
shop::StoreAnswer StoreAnswerNamed(const std::string& name) {
    if (name == "cancel") return shop::StoreAnswer::Cancel;
    if (name == "pending") return shop::StoreAnswer::PayLater;
    if (name == "decline") return shop::StoreAnswer::Decline;
    return shop::StoreAnswer::Buy;
}

std::string PurchaseOutcome::ToJson() const {
    Bus::Json j = {{"product_id", productId},
                   {"store_answer", storeAnswer},
                   {"coins_before", coinsBefore},
                   {"coins_after", coinsAfter},
                   {"order",
                    {{"order_no", orderNo},
                     {"state", state},
                     {"cached_orders", cachedOrders},
                     {"cached_purchases", cachedPurchases}}},
                   {"frames", frames}};
    if (!error.empty()) j["error"] = error;
    return j.dump();
}

PurchaseOutcome PurchaseRun::Buy(const std::string& productId, const std::string& storeAnswer,
                                 double maxWallSeconds) {
    engine_.MakeCurrent();
    PurchaseOutcome outcome;
    outcome.productId = productId;
    outcome.storeAnswer = storeAnswer;
    outcome.coinsBefore = CoinBalance();
    const Bus::RechargeProductDefinition* definition =
        Bus::RechargeProductCatalog::Instance().FindDefinitionByKeyOrProductId("", productId);
    // An unknown product ends here before any frame is stepped: frames stays 0 and both balances
    // are equal.
    if (!definition) {
        outcome.error = "no product " + productId + " in the catalogue";
        outcome.state = "failed";
        outcome.coinsAfter = outcome.coinsBefore;
        return outcome;
    }
    // The capture must exist before the purchase starts, because the order number and state are
    // read only from the lines it collects.
    host::LogCapture log(false);
    Bus::GoogleSdkRuntime::StartPurchase(definition);
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
    bool started = false;
    for (;;) {
        engine_.Step(1.f / 60.f);
        ++outcome.frames;
        bool overlay = Bus::PaymentWaitingOverlay::IsVisible();
        // Latches once the overlay has been seen. The purchase counts as over when the overlay
        // goes from visible to hidden; without the latch, the first frame before it appears would
        // look like the end.
        started = started || overlay;
        if (started && !overlay) break;
        // Allows 600 frames, ten seconds of game time at 1/60 s each, for the overlay to appear.
        // Without this limit a refused purchase would run until the wall-clock deadline.
        if (!started && outcome.frames > 600) break; // refused before it began
        if (std::chrono::steady_clock::now() > deadline) {
            outcome.error = "the purchase did not finish in time";
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (int i = 0; i < 3; ++i)
        engine_.Step(1.f / 60.f); // the last coins reach the balance
    outcome.coinsAfter = CoinBalance();
    // Lines are read in the order logged and each match overwrites the state, so the last matching
    // line decides.
    for (const auto& line : log.Texts()) {
        if (line.find("recharge order created.") != std::string::npos)
            outcome.orderNo = Field(line, "orderNo");
        if (line.find("purchase resolved") != std::string::npos) outcome.state = "granted";
        // Cancellation is tested before the declined message, and a failure with neither becomes
        // "failed". A line holding userCancelled=True therefore gives "cancelled" whatever message
        // it carries.
        if (line.find("platform purchase failed.") != std::string::npos)
            outcome.state =
                Field(line, "userCancelled") == "True" ? "cancelled"
                : line.find(shop::DesktopBillingStore::DeclinedMessage) != std::string::npos
                    ? "declined"
                    : "failed";
        if (line.find("payment confirmation timed out.") != std::string::npos)
            outcome.state = "pending";
    }
    // No matching line at all, as when the start was refused or the deadline passed early, also
    // counts as failed.
    if (outcome.state.empty()) outcome.state = "failed";
    Bus::CachedOrderStore cache = Bus::OrderCache::Load();
    outcome.cachedOrders = cache.createdOrders.size();
    outcome.cachedPurchases = cache.pendingPurchases.size();
    return outcome;
}

} // namespace tangle::sim

namespace tangle::sim {

void PurchaseRun::SettlePending(bool approve, double maxWallSeconds) {
    engine_.MakeCurrent();
    std::shared_ptr<shop::DesktopBillingStore> store = PaymentStore(engine_);
    if (!store) return;
    store->SettlePending(approve);
    store->Flush();
    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(maxWallSeconds);
    // Reloads the cache on each call, since the stepped frames change it. Only entries marked
    // PURCHASED hold the wait; those in another state are ignored.
    auto unconfirmed = [] {
        for (const auto& p : Bus::OrderCache::Load().pendingPurchases)
            if (p.purchaseState == "PURCHASED") return true;
        return false;
    };
    // The store's answer reaches the client through the dispatcher in a later frame.
    for (int i = 0; i < 10; ++i)
        engine_.Step(1.f / 60.f);
    while (unconfirmed() && std::chrono::steady_clock::now() < deadline) {
        engine_.Step(1.f / 60.f);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    for (int i = 0; i < 3; ++i)
        engine_.Step(1.f / 60.f);
}

std::string PurchaseRun::BalanceJson() const {
    engine_.MakeCurrent();
    Bus::CachedOrderStore cache = Bus::OrderCache::Load();
    std::shared_ptr<shop::DesktopBillingStore> store = PaymentStore(engine_);
    Bus::Json j = {{"coins", CoinBalance()},
                   {"cached_orders", cache.createdOrders.size()},
                   {"cached_purchases", cache.pendingPurchases.size()},
                   {"store_purchases", store ? store->OwnedPurchases().size() : 0}};
    return j.dump();
}

} // namespace tangle::sim
