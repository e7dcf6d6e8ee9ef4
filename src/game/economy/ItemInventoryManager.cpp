#include "game/economy/ItemInventoryManager.h"

#include "game/economy/CoinsManager.h"
#include "game/save/Progress.h"
#include "host/engine/InstanceSlot.h"
#include "host/engine/SharedInstance.h"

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
    return Progress::Of(engine()).ItemCount(itemKey);
}

void ItemInventoryManager::UseItem(const std::string& itemKey) {
    int count = GetItemCount(itemKey);
    if (count <= 0) return;
    Progress::Of(engine()).SaveItemCount(itemKey, count - 1, ProgressReason::ItemUsed);
}

void ItemInventoryManager::AddItem(const std::string& itemKey, int count) {
    Progress::Of(engine()).SaveItemCount(itemKey, GetItemCount(itemKey) + count,
                                         ProgressReason::ItemAdded);
}

bool ItemInventoryManager::TryConsumeItem(const std::string& itemKey, int coinCost) {
    if (GetItemCount(itemKey) >= 1) {
        UseItem(itemKey);
        return true;
    }
    return coins && coins->TrySpendCoins(coinCost);
}

} // namespace tangle
