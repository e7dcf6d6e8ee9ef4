// ItemInventoryManager: the stock of prepaid tool uses. It holds no state: each item's count
// lives in the stored progress under the item key itself and is read on every call, so cloud
// snapshots and rewards that write the store directly are always seen.
#pragma once

#include <string>

#include "host/objects/Component.h"
#include "host/objects/GameObject.h"

namespace tangle {

class CoinsManager;

class ItemInventoryManager : public host::ComponentOf<ItemInventoryManager> {
  public:
    // The shared instance of the current engine, or of the given one; null when there is none.
    static ItemInventoryManager* Instance();
    static ItemInventoryManager* Instance(const host::Engine& engine);

    // Pays for a tool when no item is left; set by the screen that makes the manager.
    host::Ref<CoinsManager> coins;

    void Awake() override;

    int GetItemCount(const std::string& itemKey) const;
    void UseItem(const std::string& itemKey);
    void AddItem(const std::string& itemKey, int count);
    // Uses one stocked item, or else pays coinCost coins; false (with the coins toast) when
    // neither is possible.
    bool TryConsumeItem(const std::string& itemKey, int coinCost);
};

} // namespace tangle
