// RewardService: turns a reward payload (loose JSON from the game server) into a
// RewardGrantData and applies grants through the game's adapter.
//
// Payload forms: an object ({"coins": 100, "shuffle": 1, "items": {"force_collect": 2}}) or a
// list of elements ({"item_type": 0, "amount": 100} or {"key": "shuffle", "count": 1}); anything
// else is no reward. A payload that names a negative amount, or more than MaxCoins coins or
// MaxItems of an item, is refused whole with a warning: such an answer is broken or forged,
// and granting part of it would be a guess.
#pragma once

#include <optional>
#include <string>

#include "bus/commerce/IGameRewardAdapter.h"
#include "bus/commerce/RewardGrantData.h"
#include "wire/Record.h"

namespace Bus {

class RewardService {
  public:
    static constexpr int32_t MaxCoins = 10'000'000;
    static constexpr int32_t MaxItems = 10'000;

    explicit RewardService(IGameRewardAdapter* rewardAdapter) : rewardAdapter(rewardAdapter) {}

    // The grant of a payload, or nullopt for no reward; true only when it has a reward.
    bool TryBuildRewardData(const Json& rewardToken,
                            std::optional<RewardGrantData>& rewardData) const;
    bool ApplyRewardData(const RewardGrantData* rewardData) const;
    bool ApplyReward(const Json& rewardToken) const;

    // The item key a payload name stands for ("coins" for coins), or "" for none.
    static std::string MapItemKey(const std::string& name);

    IGameRewardAdapter* Adapter() const { return rewardAdapter; }

  private:
    IGameRewardAdapter* rewardAdapter;
};

} // namespace Bus
