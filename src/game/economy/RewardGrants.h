// RewardGrants: the one way a reward from outside the level (a purchase, a gift code) reaches
// the player: coins to the balance and items to the inventory through the live managers it is
// given, or, where the level screen is not up (a headless start), straight into the stored
// progress.
#pragma once

#include <string>

namespace tangle {

class CoinsManager;
class ItemInventoryManager;
class Progress;

class RewardGrants {
  public:
    // Either manager may be null.
    RewardGrants(Progress& progress, CoinsManager* coins, ItemInventoryManager* items)
        : progress_(progress), coins_(coins), items_(items) {}

    void GrantCoins(int amount);
    void GrantItems(const std::string& itemKey, int count);

  private:
    Progress& progress_;
    CoinsManager* coins_;
    ItemInventoryManager* items_;
};

} // namespace tangle
