// IGameRewardAdapter: how the online layer hands a reward to the game, which it does not know.
// The application supplies it (coins to the balance, items to the inventory).
#pragma once

#include "wire/RewardGrantData.h"

namespace Bus {

class IGameRewardAdapter {
  public:
    virtual ~IGameRewardAdapter() = default;
    // True when the grant was applied.
    virtual bool ApplyReward(const RewardGrantData& rewardData) = 0;
    // After a grant's preference-store batch was undone: read the balances back from the
    // store, so what the game shows matches what is kept.
    virtual void ReloadFromStore() {}
};

} // namespace Bus
