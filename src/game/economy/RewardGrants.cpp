/*
 * Amounts of zero or less are ignored. A live manager is preferred because it also flags the cloud
 * save.
 */
#include "game/economy/RewardGrants.h"

#include "game/economy/CoinsManager.h"
#include "game/economy/ItemInventoryManager.h"
#include "host/store/Prefs.h"

namespace tangle {

void GrantCoins(int amount) {
    if (amount <= 0) return;
    if (CoinsManager* coins = CoinsManager::Instance()) {
        coins->AddCoins(amount);
        return;
    }
    // The default matches CoinsManager::Start: with nothing stored, a grant of 50 stores 150. A
    // default of 0 would lose the starting coins.
    host::PlayerPrefs::SetInt(
        CoinsManager::CoinsKey,
        host::PlayerPrefs::GetInt(CoinsManager::CoinsKey, CoinsManager::StartingCoins) + amount);
}

void GrantItems(const std::string& itemKey, int count) {
    if (count <= 0 || itemKey.empty()) return;
    if (ItemInventoryManager* inventory = ItemInventoryManager::Instance()) {
        inventory->AddItem(itemKey, count);
        return;
    }
    host::PlayerPrefs::SetInt(itemKey, host::PlayerPrefs::GetInt(itemKey, 0) + count);
}

} // namespace tangle
