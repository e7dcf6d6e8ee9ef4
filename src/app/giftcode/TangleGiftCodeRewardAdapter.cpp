/*
 * Turns the rewards of a gift code into item keys and amounts the game knows, then grants them.
 * The two TryResolve methods accept or refuse a reward, ApplyReward adds one item to the player's
 * holdings, and OnRewardsApplied refreshes the tool buttons.
 */
#include "app/giftcode/TangleGiftCodeRewardAdapter.h"

#include "app/SharedManagers.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "game/economy/RewardGrants.h"
#include "game/flow/GameplayToolConfig.h"
#include "game/flow/GameplayToolManager.h"
#include "wire/RewardPayload.h"

namespace tangle {

std::string TangleGiftCodeRewardAdapter::MapRewardKey(const std::string& rewardKey) {
    // The same names as the purchase rewards.
    return Bus::MapRewardItemKey(rewardKey);
}

// An unknown type gives "", which TryResolveItemReward treats as a refusal.
std::string TangleGiftCodeRewardAdapter::MapItemType(int itemType) {
    switch (itemType) {
    case CoinsItemType:
        return CoinsKey;
    case ShuffleItemType:
        return GameplayToolConfig::ItemShuffleKey;
    case ForceCollectItemType:
        return GameplayToolConfig::ItemForceCollectKey;
    default:
        return "";
    }
}

bool TangleGiftCodeRewardAdapter::TryResolveNamedReward(const std::string& rewardKey, int amount,
                                                        Bus::GiftCodeRewardItem& rewardItem) {
    std::string key = MapRewardKey(rewardKey);
    // On refusal rewardItem is left untouched, so callers must check the result. "coins" with
    // amount 0 is refused even though its name is known.
    if (key.empty() || amount <= 0) return false;
    rewardItem = {key, amount};
    return true;
}

bool TangleGiftCodeRewardAdapter::TryResolveItemReward(int itemType, int amount,
                                                       Bus::GiftCodeRewardItem& rewardItem) {
    std::string key = MapItemType(itemType);
    if (key.empty() || amount <= 0) return false;
    rewardItem = {key, amount};
    return true;
}

void TangleGiftCodeRewardAdapter::ApplyReward(const Bus::GiftCodeRewardItem& rewardItem) {
    if (rewardItem.Amount <= 0) return;
    // Holds notices back for as long as it is in scope, so it must be declared before the grant.
    Bus::CloudSaveNoticesHeldBack quiet;
    RewardGrants grants = SharedManagers::Current().Grants();
    if (rewardItem.ItemKey == CoinsKey)
        grants.GrantCoins(rewardItem.Amount);
    else
        grants.GrantItems(rewardItem.ItemKey, rewardItem.Amount);
}

std::string TangleGiftCodeRewardAdapter::GetRewardDisplayName(const std::string& itemKey) {
    // Coins are answered here because they are not a tool item.
    if (itemKey == CoinsKey) return "Coins";
    return GameplayToolConfig::ItemDisplayName(itemKey);
}

void TangleGiftCodeRewardAdapter::OnRewardsApplied(const std::vector<Bus::GiftCodeRewardItem>&) {
    // The list is not needed, and with no tool manager there are no buttons to refresh.
    if (GameplayToolManager* tools = GameplayToolManager::Instance()) tools->UpdateToolButtonUI();
}

} // namespace tangle
