// PurchaseRun: buys one product headless after the start, as a player would: through the
// facade as the coin shop does, with the store's purchase sheet answered as told, until the
// purchase flow ends. Reports the coin balance before and after and the order's state.
#pragma once

#include <string>

#include "app/shop/store/DesktopBillingStore.h"
#include "host/engine/EngineFwd.h"

namespace tangle::sim {

shop::StoreAnswer StoreAnswerNamed(const std::string& name);

struct PurchaseOutcome {
    std::string productId, storeAnswer;
    int coinsBefore = 0, coinsAfter = 0;
    std::string orderNo;
    // "granted", "pending" (paid later or not yet confirmed, kept for recovery), "cancelled",
    // "declined" or "failed".
    std::string state;
    size_t cachedOrders = 0, cachedPurchases = 0;
    std::string error;
    long long frames = 0;
    std::string ToJson() const;
};

// The coin balance, as the level screen shows it (the stored one before it is built).
int CoinBalance();

class PurchaseRun {
  public:
    explicit PurchaseRun(host::Engine& engine) : engine_(engine) {}
    PurchaseOutcome Buy(const std::string& productId, const std::string& storeAnswer,
                        double maxWallSeconds = 60);
    // The store completes (approve) or declines its pending purchases while the game runs;
    // plays on until every completed one is confirmed or maxWallSeconds have passed.
    void SettlePending(bool approve, double maxWallSeconds = 30);
    // {"coins", "cached_orders", "cached_purchases", "store_purchases"}: what is kept now.
    std::string BalanceJson() const;

  private:
    host::Engine& engine_;
};

} // namespace tangle::sim
