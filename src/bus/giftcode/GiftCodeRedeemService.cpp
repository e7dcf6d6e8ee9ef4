/*
 * Sends a gift code through the online layer, turns the answer into items and grants them through
 * the game's adapter. Redeem is the path through the code: it waits for the answer, lets
 * ResolveRewards read the payload, checks the totals, and then applies the items, asks for a save
 * and reports. The field name lists and number readers below it decide which payload values count.
 * Each way out of Redeem goes through its finish helper, which fills the message and calls the
 * callback.
 */
#include "bus/giftcode/GiftCodeRedeemService.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <optional>

#include "bus/commerce/RewardService.h"
#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "host/Log.h"

namespace Bus {

namespace {

constexpr int64_t IntMax = std::numeric_limits<int32_t>::max();

std::string GiftCodeText(const char* key) {
    return ConfigCtrl::GetStringByKey(key);
}

// Failure is -1, which TryReadPositiveInt rejects just like a real negative number, so the two
// need no telling apart.
int ReadWholeNumberText(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n\f\v");
    size_t end = text.find_last_not_of(" \t\r\n\f\v");
    if (begin == std::string::npos) return -1;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    if (*first == '+') ++first;
    int32_t value = 0;
    auto [stop, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || stop != last) return -1;
    return value;
}

// Type 0 is a valid item type, hence allowZero for the type but not for the amount. A type field
// that does not read moves on to the next name, and the adapter has the last word on whether the
// item exists.
bool TryResolveGiftItem(const Json& token, IGiftCodeRewardAdapter& adapter,
                        GiftCodeRewardItem& item) {
    if (!token.is_object()) return false;
    int itemType = -1;
    for (const std::string& name : GiftCodeRedeemService::ItemFieldNames()) {
        auto it = token.find(name);
        if (it == token.end()) continue;
        itemType = GiftCodeRedeemService::TryReadPositiveInt(*it, true);
        if (itemType >= 0) break;
    }
    if (itemType < 0) return false;
    int amount =
        GiftCodeRedeemService::GetIntValue(token, GiftCodeRedeemService::AmountFieldNames());
    if (amount < 1) return false;
    return adapter.TryResolveItemReward(itemType, amount, item);
}

// The first key whose total is beyond what a reward may hold, or "".
std::string GiftTotalOverLimit(const std::vector<GiftCodeRewardItem>& rewards) {
    std::map<std::string, int64_t> totals;
    for (const GiftCodeRewardItem& item : rewards) {
        // Totals are 64-bit so that adding 32-bit amounts cannot wrap before the check. Two coin
        // items of 6,000,000 each pass alone but reach 12,000,000 together and are over the limit.
        int64_t& total = totals[item.ItemKey];
        total += item.Amount;
        const int64_t limit =
            item.ItemKey == "coins" ? RewardService::MaxCoins : RewardService::MaxItems;
        if (total > limit) return item.ItemKey;
    }
    return "";
}

} // namespace

// The order is the precedence: GetIntValue takes the first name that holds a usable value.
const std::vector<std::string>& GiftCodeRedeemService::AmountFieldNames() {
    static const std::vector<std::string> names = {"itemCount", "item_count", "amount",
                                                   "count",     "num",        "value"};
    return names;
}

const std::vector<std::string>& GiftCodeRedeemService::ItemFieldNames() {
    static const std::vector<std::string> names = {"itemType", "item_type", "itemId", "item_id",
                                                   "id"};
    return names;
}

// The number 2.9 reads as 2, but the string "2.9" reads as -1. The number 0.4 rounds down to 0 and
// so passes only with allowZero.
int GiftCodeRedeemService::TryReadPositiveInt(const Json& value, bool allowZero) {
    int64_t read = -1;
    // Unsigned has to be tested first, because the integer test below is true for unsigned values
    // too.
    if (value.is_number_unsigned()) {
        read = value.get<uint64_t>() > uint64_t(IntMax) ? -1 : int64_t(value.get<uint64_t>());
    } else if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        read = v > IntMax ? -1 : v;
    } else if (value.is_number_float()) {
        const double v = std::floor(value.get<double>());
        // Converting a double outside the target range is undefined, so infinity, NaN and large
        // values are sorted out before the cast.
        read = std::isfinite(v) && v <= double(IntMax) && v >= -double(IntMax) ? int64_t(v) : -1;
    } else if (value.is_string()) {
        read = ReadWholeNumberText(value.get<std::string>());
    }
    if (read > 0 || (allowZero && read == 0)) return int(read);
    return -1;
}

int GiftCodeRedeemService::GetIntValue(const Json& object, const std::vector<std::string>& names) {
    if (!object.is_object()) return -1;
    for (const std::string& name : names) {
        auto it = object.find(name);
        if (it == object.end()) continue;
        if (int value = TryReadPositiveInt(*it); value > 0) return value;
    }
    return -1;
}

std::vector<GiftCodeRewardItem>
GiftCodeRedeemService::ResolveRewards(const Json& rewardToken,
                                      IGiftCodeRewardAdapter* rewardAdapter) {
    std::vector<GiftCodeRewardItem> items;
    if (!rewardAdapter || rewardToken.is_null()) return items;
    GiftCodeRewardItem item;
    // The whole payload is tried as a single item first, because an object with a type and an
    // amount would otherwise be read as named rewards. {"coins": 100, "shuffle": 2} has no type
    // field, so it falls through to the last form.
    if (TryResolveGiftItem(rewardToken, *rewardAdapter, item)) {
        items.push_back(item);
        return items;
    }
    if (rewardToken.is_array()) {
        for (const Json& element : rewardToken)
            if (GiftCodeRewardItem one; TryResolveGiftItem(element, *rewardAdapter, one))
                items.push_back(one);
        return items;
    }
    if (rewardToken.is_object()) {
        for (auto it = rewardToken.begin(); it != rewardToken.end(); ++it) {
            // Members without a whole number above 0, or with a name the adapter does not know,
            // are left out while the others still count.
            const int amount = TryReadPositiveInt(it.value());
            if (GiftCodeRewardItem named;
                amount > 0 && rewardAdapter->TryResolveNamedReward(it.key(), amount, named))
                items.push_back(named);
        }
    }
    return items;
}

std::string
GiftCodeRedeemService::BuildRewardSummary(const std::vector<GiftCodeRewardItem>& rewards,
                                          IGiftCodeRewardAdapter* rewardAdapter) {
    if (rewards.empty() || !rewardAdapter) return "";
    // A vector keeps the order of the payload, where a map would sort by key. Coins 100, shuffle 2
    // and coins 50 give coins x150 first, then shuffle x2.
    std::vector<std::pair<std::string, int64_t>> totals; // in order of first appearance
    for (const GiftCodeRewardItem& item : rewards) {
        if (item.Amount < 1) continue;
        auto it = std::find_if(totals.begin(), totals.end(),
                               [&](const auto& t) { return t.first == item.ItemKey; });
        if (it == totals.end())
            totals.emplace_back(item.ItemKey, item.Amount);
        else
            it->second += item.Amount;
    }
    std::string summary;
    for (const auto& [key, total] : totals) {
        if (!summary.empty()) summary += ", ";
        summary += rewardAdapter->GetRewardDisplayName(key) + " x" + std::to_string(total);
    }
    return summary;
}

// The code and callback are taken by value because they must live in the coroutine's frame across
// the wait. The adapter is a plain pointer and has to stay alive until the task ends.
host::Task GiftCodeRedeemService::Redeem(std::string code, IGiftCodeRewardAdapter* rewardAdapter,
                                         GiftCodeCallback callback) {
    GiftCodeRedeemOutcome outcome;
    auto finish = [&](std::string message) {
        outcome.Message = std::move(message);
        if (callback) callback(outcome);
    };
    if (!rewardAdapter) {
        finish(GiftCodeText(CustomLanguageKey::GiftCodeFailedRetry));
        co_return;
    }
    if (!GoogleSdkRuntime::BootstrapFlow()) {
        // Playing without the online layer: nothing could ever answer.
        finish(LoginRequiredMessage);
        co_return;
    }
    // Shared with the flow's task, which may outlive this one (the view closed meanwhile).
    auto answer = std::make_shared<std::optional<ServiceResult<RedeemResponseData>>>();
    GoogleSdkRuntime::RedeemDetailed(
        code, [answer](const ServiceResult<RedeemResponseData>& r) { *answer = r; });
    // The flow's task ends silently when its object goes away (a sign-out restarting the
    // start scene): that counts as no answer.
    co_await host::Wait::Until(
        [&] { return answer->has_value() || !GoogleSdkRuntime::BootstrapFlow(); });
    // No answer is possible here, when the wait ended because the flow went away. A server error
    // is shown with its own text, and an empty one is replaced by the general retry message.
    if (!answer->has_value() || !(*answer)->Success) {
        const std::string error = answer->has_value() ? StrOrEmpty((*answer)->ErrorMessage) : "";
        finish(error.empty() ? GiftCodeText(CustomLanguageKey::GiftCodeFailedRetry) : error);
        co_return;
    }
    const ServiceResult<RedeemResponseData>& result = **answer;
    // Missing data becomes a null value, which ResolveRewards turns into an empty list, so it ends
    // as an invalid reward.
    const Json reward = result.Data ? result.Data->reward.value : Json();
    std::vector<GiftCodeRewardItem> items = ResolveRewards(reward, rewardAdapter);
    if (items.empty()) {
        host::Log::Warning("GiftCodeRedeemService: the answer's reward holds no item the game "
                           "knows; nothing granted.");
        finish(GiftCodeText(CustomLanguageKey::GiftCodeInvalidReward));
        co_return;
    }
    // Checked before the first ApplyReward, so a refused payload leaves nothing half granted.
    if (std::string key = GiftTotalOverLimit(items); !key.empty()) {
        host::Log::Warning("GiftCodeRedeemService: reward refused, its total is beyond the "
                           "reward limit. itemKey=" +
                           key);
        finish(GiftCodeText(CustomLanguageKey::GiftCodeInvalidReward));
        co_return;
    }
    // The items are granted before the save is requested, so that the save can include them. The
    // callback comes last and sees an outcome that is already complete.
    for (const GiftCodeRewardItem& item : items)
        rewardAdapter->ApplyReward(item);
    rewardAdapter->OnRewardsApplied(items);
    GoogleSdkRuntime::SaveCloudSaveNow("gift_code_reward");
    outcome.IsSuccess = true;
    outcome.Rewards = items;
    finish(BuildRewardSummary(items, rewardAdapter));
}

} // namespace Bus
