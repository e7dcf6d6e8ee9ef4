/*
 * Redeems a gift code as a frame task: it sends the code through the online layer, waits for the
 * answer, turns the reward payload into game items and grants them. The steps that can refuse a
 * reward all run before the first grant, so a refusal leaves the player's state untouched. Each
 * way out of the task goes through one local function that sets the message and reports the
 * outcome. The field-name and number helpers forward to the shared gift-code rules, which keeps
 * this class free of parsing rules of its own.
 */
#include "bus/giftcode/GiftCodeRedeemService.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "bus/runtime/GoogleSdkRuntime.h"
#include "bus/text/ConfigCtrl.h"
#include "bus/text/CustomLanguageKey.h"
#include "host/Log.h"
#include "wire/GiftCodeReward.h"

namespace Bus {

namespace {

std::string GiftCodeText(const char* key) {
    return ConfigCtrl::GetStringByKey(key);
}

} // namespace

const std::vector<std::string>& GiftCodeRedeemService::AmountFieldNames() {
    return GiftAmountFieldNames();
}

const std::vector<std::string>& GiftCodeRedeemService::ItemFieldNames() {
    return GiftItemFieldNames();
}

int GiftCodeRedeemService::TryReadPositiveInt(const Json& value, bool allowZero) {
    return ReadGiftWholeNumber(value, allowZero);
}

int GiftCodeRedeemService::GetIntValue(const Json& object, const std::vector<std::string>& names) {
    return ReadGiftIntValue(object, names);
}

std::vector<GiftCodeRewardItem>
GiftCodeRedeemService::ResolveRewards(const Json& rewardToken,
                                      IGiftCodeRewardAdapter* rewardAdapter) {
    std::vector<GiftCodeRewardItem> items;
    if (!rewardAdapter) return items;
    // The reader walks the payload and calls back per entry; the adapter decides whether the game
    // knows it, by name or by item type. The result goes back to the reader, and unresolved
    // entries are left out of the list.
    ReadGiftCodeReward(rewardToken, [&](const GiftRewardEntry& entry) {
        GiftCodeRewardItem item;
        bool resolved =
            entry.named ? rewardAdapter->TryResolveNamedReward(entry.name, entry.amount, item)
                        : rewardAdapter->TryResolveItemReward(entry.itemType, entry.amount, item);
        if (resolved) items.push_back(item);
        return resolved;
    });
    return items;
}

std::string
GiftCodeRedeemService::BuildRewardSummary(const std::vector<GiftCodeRewardItem>& rewards,
                                          IGiftCodeRewardAdapter* rewardAdapter) {
    if (rewards.empty() || !rewardAdapter) return "";
    // A vector searched linearly keeps the order of first appearance, which a map would lose.
    // Totals are 64-bit so that adding int amounts does not overflow. Coins 60, Shuffle 2, Coins
    // 40 become Coins 100, Shuffle 2.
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

host::Task GiftCodeRedeemService::Redeem(std::string code, IGiftCodeRewardAdapter* rewardAdapter,
                                         GiftCodeCallback callback) {
    GiftCodeRedeemOutcome outcome;
    // Captures the task's locals by reference, so it may only be called while this task is alive.
    // Fields of outcome other than the message must be set before the call, since the callback
    // sees outcome as it is then.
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
    // The lambda holds only its own share of the answer slot, nothing from this task's frame, so a
    // late answer is written to live memory even after this task is gone.
    GoogleSdkRuntime::RedeemDetailed(
        code, [answer](const ServiceResult<RedeemResponseData>& r) { *answer = r; });
    // The flow's task ends silently when its object goes away (a sign-out restarting the
    // start scene): that counts as no answer.
    co_await host::Wait::Until(
        [&] { return answer->has_value() || !GoogleSdkRuntime::BootstrapFlow(); });
    // The answer is tested rather than the flow, so one that arrived just before the flow went
    // away still counts.
    if (!answer->has_value() || !(*answer)->Success) {
        const std::string error = answer->has_value() ? StrOrEmpty((*answer)->ErrorMessage) : "";
        finish(error.empty() ? GiftCodeText(CustomLanguageKey::GiftCodeFailedRetry) : error);
        co_return;
    }
    const ServiceResult<RedeemResponseData>& result = **answer;
    // A successful answer without data yields a null JSON value, which is then read like any other
    // payload.
    const Json reward = result.Data ? result.Data->reward.value : Json();
    std::vector<GiftCodeRewardItem> items = ResolveRewards(reward, rewardAdapter);
    if (items.empty()) {
        host::Log::Warning("GiftCodeRedeemService: the answer's reward holds no item the game "
                           "knows; nothing granted.");
        finish(GiftCodeText(CustomLanguageKey::GiftCodeInvalidReward));
        co_return;
    }
    std::vector<std::pair<std::string, int>> amounts;
    for (const GiftCodeRewardItem& item : items)
        amounts.emplace_back(item.ItemKey, item.Amount);
    // Checked on the whole list because entries of the same item add up: each may be acceptable
    // alone while their sum is not. It must stay ahead of the grant loop, or part of a refused
    // reward would already be applied.
    if (std::string key = GiftTotalOverLimit(amounts); !key.empty()) {
        host::Log::Warning("GiftCodeRedeemService: reward refused, its total is beyond the "
                           "reward limit. itemKey=" +
                           key);
        finish(GiftCodeText(CustomLanguageKey::GiftCodeInvalidReward));
        co_return;
    }
    for (const GiftCodeRewardItem& item : items)
        rewardAdapter->ApplyReward(item);
    // Called once per redemption, after every item has been applied, and before the save is
    // requested so that the save comes after the adapter's own follow-up work.
    rewardAdapter->OnRewardsApplied(items);
    GoogleSdkRuntime::SaveCloudSaveNow("gift_code_reward");
    outcome.IsSuccess = true;
    outcome.Rewards = items;
    finish(BuildRewardSummary(items, rewardAdapter));
}

} // namespace Bus
