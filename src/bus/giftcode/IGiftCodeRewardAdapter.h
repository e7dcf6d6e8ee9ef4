// IGiftCodeRewardAdapter: what a gift-code redemption needs of the game — which reward names
// and item types it knows, granting one item, the name a player reads, and a refresh once all
// items are in.
#pragma once

#include <string>
#include <vector>

#include "bus/giftcode/GiftCodeRewards.h"

namespace Bus {

class IGiftCodeRewardAdapter {
  public:
    virtual ~IGiftCodeRewardAdapter() = default;
    // A reward named by key ({"coins": 100}); false for a name the game does not know.
    virtual bool TryResolveNamedReward(const std::string& rewardKey, int amount,
                                       GiftCodeRewardItem& rewardItem) = 0;
    // A reward given by a numeric item type ({"item_type": 1, "amount": 2}).
    virtual bool TryResolveItemReward(int itemType, int amount, GiftCodeRewardItem& rewardItem) = 0;
    virtual void ApplyReward(const GiftCodeRewardItem& rewardItem) = 0;
    virtual std::string GetRewardDisplayName(const std::string& itemKey) = 0;
    virtual void OnRewardsApplied(const std::vector<GiftCodeRewardItem>& rewards) = 0;
};

} // namespace Bus
