// RewardGrants: the one way a reward from outside the level (a purchase, a gift code) reaches
// the player: coins to the balance and items to the inventory through the live managers, or,
// where the level screen is not up (a headless start), straight into the stored values.
#pragma once

#include <string>

namespace tangle {

void GrantCoins(int amount);
void GrantItems(const std::string& itemKey, int count);

} // namespace tangle
