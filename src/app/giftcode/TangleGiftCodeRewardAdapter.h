// TangleGiftCodeRewardAdapter: the game's side of a gift code — the reward names and item
// types Tangle knows (coins and the two tool items), their names on screen, and granting one
// item through the game's one grant path with cloud-save notices held back (the redemption
// asks for one save when every item is in).
#pragma once

#include <string>
#include <vector>

#include "bus/giftcode/IGiftCodeRewardAdapter.h"

namespace tangle {

class TangleGiftCodeRewardAdapter final : public Bus::IGiftCodeRewardAdapter {
  public:
    static constexpr int CoinsItemType = 0;
    static constexpr int ShuffleItemType = 1;
    static constexpr int ForceCollectItemType = 2;
    static constexpr const char* CoinsKey = "coins";

    // The item key a reward name stands for, or "": trimmed and lower-cased first.
    static std::string MapRewardKey(const std::string& rewardKey);
    static std::string MapItemType(int itemType);

    bool TryResolveNamedReward(const std::string& rewardKey, int amount,
                               Bus::GiftCodeRewardItem& rewardItem) override;
    bool TryResolveItemReward(int itemType, int amount,
                              Bus::GiftCodeRewardItem& rewardItem) override;
    void ApplyReward(const Bus::GiftCodeRewardItem& rewardItem) override;
    std::string GetRewardDisplayName(const std::string& itemKey) override;
    void OnRewardsApplied(const std::vector<Bus::GiftCodeRewardItem>& rewards) override;
};

} // namespace tangle
