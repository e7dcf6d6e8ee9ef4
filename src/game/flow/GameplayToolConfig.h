// GameplayToolConfig: the prices, counts, item keys and toast texts of the two gameplay tools
// (shuffle and force collect) and of the revive, kept in one place so the level flow, the tool
// manager and the item inventory agree on them.
#pragma once

#include <string>

#include "game/economy/CoinsManager.h"
#include "game/save/Progress.h"

namespace tangle {

struct GameplayToolConfig {
    static constexpr int ShuffleItemCost = 500;
    static constexpr int ForceCollectItemCost = 1000;
    static constexpr int ReviveCost = 1000;
    static constexpr int ShuffleFrontCount = 20;
    static constexpr int ForceCollectMaxCount = 10;
    static constexpr int ReviveFreeCollectMaxCount = 10;
    static constexpr const char* ItemShuffleKey = Progress::ItemShuffleKey;
    static constexpr const char* ItemForceCollectKey = Progress::ItemForceCollectKey;
    static constexpr const char* NotEnoughCoinsText = CoinsManager::NotEnoughCoinsText;
    static constexpr const char* NoNeedShuffleText = "No Need to Shuffle";
    static constexpr const char* NoRollToCollectText = "No Available Roll to Collect";
    static constexpr const char* NoMatchKnotText = "No Matching Yarn to Collect";
    // The tools' names as the board's buttons show them; rewards and the wheel use them too.
    static constexpr const char* ShuffleName = "Shuffle";
    static constexpr const char* ForceCollectName = "Collect";
    // The name of an item key (either tool), or the key itself.
    static std::string ItemDisplayName(const std::string& itemKey) {
        if (itemKey == ItemShuffleKey) return ShuffleName;
        if (itemKey == ItemForceCollectKey) return ForceCollectName;
        return itemKey;
    }
};

} // namespace tangle
