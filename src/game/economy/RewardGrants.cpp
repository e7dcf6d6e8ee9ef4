#include "game/economy/RewardGrants.h"

#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "game/save/Progress.h"

namespace tangle {

void RewardGrants::GrantCoins(int amount) {
    if (amount <= 0) return;
    if (coins_) {
        coins_->AddCoins(amount);
        return;
    }
    progress_.StoreCoins(progress_.Coins() + amount);
}

void RewardGrants::GrantItems(const std::string& itemKey, int count) {
    if (count <= 0 || itemKey.empty()) return;
    if (items_) {
        items_->AddItem(itemKey, count);
        return;
    }
    progress_.StoreItemCount(itemKey, progress_.ItemCount(itemKey) + count);
}

} // namespace tangle
