/*
 * Adds up rewards under one rule: non-positive amounts are dropped and sums stop at the int32
 * maximum. Merging goes through the same two add methods, so the rule holds there too.
 */
#include "wire/RewardGrantData.h"

#include <limits>

namespace Bus {

namespace {
// Sums saturate: a balance that wraps to a negative number would take coins away.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    // The sum is taken in 64 bits, since overflowing int32_t is undefined: 2147483647 + 1 stays
    // 2147483647.
    int64_t sum = int64_t(a) + b;
    return sum > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                     : int32_t(sum);
}
} // namespace

void RewardGrantData::AddItem(const std::string& itemKey, int32_t amount) {
    if (amount <= 0 || itemKey.empty()) return;
    for (auto& [key, count] : ItemCounts)
        if (key == itemKey) {
            count = SaturatingAdd(count, amount);
            return;
        }
    // Only a key not found above gets here, so each key has one entry.
    ItemCounts.emplace_back(itemKey, amount);
}

void RewardGrantData::AddCoins(int32_t amount) {
    if (amount > 0) Coins = SaturatingAdd(Coins, amount);
}

void RewardGrantData::MergeFrom(const RewardGrantData* other) {
    if (!other || !other->HasAnyReward()) return;
    AddCoins(other->Coins);
    for (const auto& [key, count] : other->ItemCounts)
        AddItem(key, count);
}

int32_t RewardGrantData::ItemCount(const std::string& itemKey) const {
    for (const auto& [key, count] : ItemCounts)
        if (key == itemKey) return count;
    return 0;
}

} // namespace Bus
