/*
 * Adds up an account's coins from its purchases and redeemed gift codes. One purchase with unknown
 * shop coins ends the sum with nullopt, since a partial total would pass for a complete one. An
 * account with neither gives 0.
 */
#include "server/domain/GrantedCoins.h"

#include <wire/GiftCodeReward.h>
#include <wire/RewardGrantData.h>
#include <wire/RewardPayload.h>

namespace tangle::server {

namespace {

Bus::Json Parsed(const std::string& json) {
    // Malformed JSON gives a discarded value instead of an exception.
    return Bus::Json::parse(json, nullptr, false);
}

} // namespace

std::optional<int64_t> GrantedCoins(const AccountHistory& history, const ProductCatalog& products) {
    int64_t coins = 0;
    for (const GrantRecord& grant : history.grants) {
        std::optional<int64_t> shop = products.Coins(grant.productId);
        if (!shop) return std::nullopt;
        coins += *shop;
        Bus::RewardPayloadReading bonus = Bus::ReadRewardPayload(Parsed(grant.rewardJson));
        // A bonus that was refused on reading adds nothing, but the product's shop coins still
        // count. A product of 500 coins with a bonus of 50, plus a code worth 20, makes 570.
        if (bonus.grant && bonus.refusal.empty()) coins += bonus.grant->Coins;
    }
    for (const std::string& reward : history.redeemedRewards)
        for (const auto& [key, amount] : Bus::GiftCodeRewardItems(Parsed(reward)))
            if (key == Bus::RewardGrantData::CoinKey) coins += amount;
    return coins;
}

} // namespace tangle::server
