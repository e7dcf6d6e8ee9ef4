#include "game/economy/ItemInventoryManager.h"

#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/economy/CoinsManager.h"
#include "game/flow/SharedInstance.h"
#include "host/store/Prefs.h"

namespace tangle {

void ItemInventoryManager::Awake() {
    ClaimSharedInstance(Instance, this);
}

int ItemInventoryManager::GetItemCount(const std::string& itemKey) const {
    return host::PlayerPrefs::GetInt(itemKey, 0);
}

void ItemInventoryManager::UseItem(const std::string& itemKey) {
    int count = GetItemCount(itemKey);
    if (count <= 0) return;
    host::PlayerPrefs::SetInt(itemKey, count - 1);
    host::PlayerPrefs::Save();
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_used");
}

void ItemInventoryManager::AddItem(const std::string& itemKey, int count) {
    host::PlayerPrefs::SetInt(itemKey, GetItemCount(itemKey) + count);
    host::PlayerPrefs::Save();
    Bus::GoogleSdkRuntime::MarkCloudSaveDirty("item_added");
}

bool ItemInventoryManager::TryConsumeItem(const std::string& itemKey, int coinCost) {
    if (GetItemCount(itemKey) >= 1) {
        UseItem(itemKey);
        return true;
    }
    return CoinsManager::Instance && CoinsManager::Instance->TrySpendCoins(coinCost);
}

} // namespace tangle
