/*
 * Reads a loose reward payload into a typed grant and hands it to the game's adapter. ApplyReward
 * chains the two halves, and a failed read stops it before the adapter is touched.
 */
#include "bus/commerce/RewardService.h"

#include "host/Log.h"
#include "wire/RewardPayload.h"

namespace Bus {

bool RewardService::TryBuildRewardData(const Json& rewardToken,
                                       std::optional<RewardGrantData>& rewardData) const {
    RewardPayloadReading reading = ReadRewardPayload(rewardToken);
    if (!reading.refusal.empty()) {
        host::Log::Warning("RewardService: reward payload refused, nothing granted. reason=" +
                           reading.refusal);
        // Drops whatever the caller's optional held before, so a refused payload cannot leave an
        // older grant behind.
        rewardData.reset();
        return false;
    }
    rewardData = std::move(reading.grant);
    // May be false with rewardData still filled, when the grant read holds no reward.
    return rewardData && rewardData->HasAnyReward();
}

bool RewardService::ApplyRewardData(const RewardGrantData* rewardData) const {
    if (!rewardData || !rewardData->HasAnyReward() || !rewardAdapter) return false;
    return rewardAdapter->ApplyReward(*rewardData);
}

bool RewardService::ApplyReward(const Json& rewardToken) const {
    std::optional<RewardGrantData> grant;
    if (!TryBuildRewardData(rewardToken, grant)) return false;
    return ApplyRewardData(&*grant);
}

} // namespace Bus
