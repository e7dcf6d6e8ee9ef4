#include "game/economy/ItemInventoryManager.h"

#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/economy/CoinsManager.h"
#include "host/engine/SharedInstance.h"
#include "host/engine/InstanceSlot.h"
#include "host/store/Prefs.h"

namespace tangle {

ItemInventoryManager* ItemInventoryManager::Instance() {
    return host::InstanceSlot<ItemInventoryManager>::Current();
}

ItemInventoryManager* ItemInventoryManager::Instance(const host::Engine& engine) {
    return host::InstanceSlot<ItemInventoryManager>::In(engine);
}

void ItemInventoryManager::Awake() {
    host::ClaimSharedInstance(this);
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
    CoinsManager* coins = CoinsManager::Instance();
    return coins && coins->TrySpendCoins(coinCost);
}

} // namespace tangle
