// RewardGrantData: what one reward gives: coins plus counts of inventory items, items kept in
// the order their keys were first added, every stored count above 0.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace Bus {

struct RewardGrantData {
    static constexpr const char* CoinKey = "coins";
    static constexpr const char* ShuffleItem = "ItemShuffleCount";
    static constexpr const char* ForceCollectItem = "ItemForceCollectCount";

    int32_t Coins = 0;
    std::vector<std::pair<std::string, int32_t>> ItemCounts;

    bool HasAnyReward() const { return Coins > 0 || !ItemCounts.empty(); }
    // Ignored for an amount of 0 or less or an empty key.
    void AddItem(const std::string& itemKey, int32_t amount);
    void AddCoins(int32_t amount);
    void MergeFrom(const RewardGrantData* other);
    int32_t ItemCount(const std::string& itemKey) const;
};

} // namespace Bus
