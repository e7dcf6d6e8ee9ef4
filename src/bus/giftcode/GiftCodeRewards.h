// What one gift-code redemption grants, item by item, and how it ended.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Bus {

struct GiftCodeRewardItem {
    // "coins", or an inventory item key ("ItemShuffleCount", "ItemForceCollectCount").
    std::string ItemKey;
    int32_t Amount = 0; // above 0
    bool operator==(const GiftCodeRewardItem&) const = default;
};

struct GiftCodeRedeemOutcome {
    bool IsSuccess = false;
    // The reward summary on success, the reason otherwise.
    std::string Message;
    std::vector<GiftCodeRewardItem> Rewards;
};

} // namespace Bus
