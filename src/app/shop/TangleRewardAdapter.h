// TangleRewardAdapter: the game's side of a reward: coins to the balance, items to the
// inventory, the tool buttons refreshed and a short summary floated on screen. Cloud-save
// notices are held back while it writes; the caller decides when to save.
#pragma once

#include <string>

#include "bus/commerce/IGameRewardAdapter.h"

namespace tangle {

class TangleRewardAdapter final : public Bus::IGameRewardAdapter {
  public:
    bool ApplyReward(const Bus::RewardGrantData& rewardData) override;
    void ReloadFromStore() override;

    static std::string BuildRewardMessage(const std::string& rewardName, int amount);
    static void AppendSummary(std::string& summary, const std::string& text);
    static std::string GetItemDisplayName(const std::string& itemKey);
};

} // namespace tangle
