// RewardService: turns a reward payload (loose JSON from the game server, read by the rules of
// wire/RewardPayload.h that the server checks too) into a RewardGrantData and applies grants
// through the game's adapter.
#pragma once

#include <optional>
#include <string>

#include "bus/commerce/IGameRewardAdapter.h"
#include "wire/Record.h"
#include "wire/RewardGrantData.h"

namespace Bus {

class RewardService {
  public:
    explicit RewardService(IGameRewardAdapter* rewardAdapter) : rewardAdapter(rewardAdapter) {}

    // The grant of a payload, or nullopt for no reward; true only when it has a reward. A
    // payload over the reward limits is refused whole (nullopt) with a warning.
    bool TryBuildRewardData(const Json& rewardToken,
                            std::optional<RewardGrantData>& rewardData) const;
    bool ApplyRewardData(const RewardGrantData* rewardData) const;
    bool ApplyReward(const Json& rewardToken) const;

    IGameRewardAdapter* Adapter() const { return rewardAdapter; }

  private:
    IGameRewardAdapter* rewardAdapter;
};

} // namespace Bus
