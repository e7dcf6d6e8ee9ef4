/*
 * Puts a granted reward into the player's progress and brings the on-screen figures back in line
 * with it. ApplyReward writes coins and item counts through the current RewardGrants, building one
 * summary line as it goes, then refreshes the tool buttons and floats that line. ReloadFromStore
 * grants nothing: it copies the saved coin balance back into the coins manager and redraws.
 */
#include "app/shop/TangleRewardAdapter.h"

#include "game/flow/GameplayToolConfig.h"

#include "app/SharedManagers.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/views/TopLayerView.h"
#include "game/economy/CoinsManager.h"
#include "game/economy/RewardGrants.h"
#include "game/flow/GameplayToolManager.h"
#include "game/save/Progress.h"

namespace tangle {

std::string TangleRewardAdapter::BuildRewardMessage(const std::string& rewardName, int amount) {
    return rewardName + " x" + std::to_string(amount);
}

// The separator goes in only before a second or later part, so "Coins x500" stands alone and a
// following item gives "Coins x500, " and then its own text.
void TangleRewardAdapter::AppendSummary(std::string& summary, const std::string& text) {
    if (!summary.empty()) summary += ", ";
    summary += text;
}

std::string TangleRewardAdapter::GetItemDisplayName(const std::string& itemKey) {
    return GameplayToolConfig::ItemDisplayName(itemKey);
}

// False means only that there was nothing to grant.
bool TangleRewardAdapter::ApplyReward(const Bus::RewardGrantData& rewardData) {
    if (!rewardData.HasAnyReward()) return false;
    std::string summary;
    {
        // Lives to the end of this block, so it covers every grant and is gone before the
        // interface is refreshed.
        Bus::CloudSaveNoticesHeldBack quiet;
        RewardGrants grants = SharedManagers::Current().Grants();
        if (rewardData.Coins > 0) {
            grants.GrantCoins(rewardData.Coins);
            AppendSummary(summary, BuildRewardMessage("Coins", rewardData.Coins));
        }
        for (const auto& [key, count] : rewardData.ItemCounts) {
            grants.GrantItems(key, count);
            AppendSummary(summary, BuildRewardMessage(GetItemDisplayName(key), count));
        }
    }
    if (GameplayToolManager* tools = GameplayToolManager::Instance()) tools->UpdateToolButtonUI();
    if (!summary.empty()) Bus::TopLayerView::FloatingTextRaw(summary);
    return true;
}

void TangleRewardAdapter::ReloadFromStore() {
    // The manager holds its own copy of the balance, so both the field and its text are set from
    // Progress.
    if (CoinsManager* coins = CoinsManager::Instance()) {
        coins->collectedCoins = Progress::Current().Coins();
        coins->SetCoinsText(coins->collectedCoins);
    }
    if (GameplayToolManager* tools = GameplayToolManager::Instance()) tools->UpdateToolButtonUI();
}

} // namespace tangle
