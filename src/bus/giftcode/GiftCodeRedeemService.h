// GiftCodeRedeemService: one gift-code redemption from the player's screen. The online layer
// sends the code (once the player holds a server token); the answer's reward payload is read
// into items by this service's own rules, the game grants them through its adapter, an
// immediate cloud save is asked for, and the outcome carries a short summary ("Coins x100,
// Shuffle x2") or the reason it failed. Nothing is granted unless at least one item resolved.
//
// The payload is read by the gift-code rules of wire/GiftCodeReward.h (the server checks a
// code's payload by them too). A payload whose totals no gift could hold (above the reward
// limits) is refused whole: such an answer is broken or forged.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "bus/giftcode/IGiftCodeRewardAdapter.h"
#include "host/time/Task.h"
#include "wire/Record.h"

namespace Bus {

using GiftCodeCallback = std::function<void(const GiftCodeRedeemOutcome&)>;

class GiftCodeRedeemService {
  public:
    // The online layer's own failures, before or instead of a server answer.
    static constexpr const char* EmptyCodeMessage = "Redeem code cannot be empty.";
    static constexpr const char* LoginRequiredMessage = "Login is required before redeeming.";
    static constexpr const char* RequestFailedMessage = "Redeem request failed.";
    static constexpr const char* InvalidPayloadMessage = "Redeem reward payload is invalid.";

    static const std::vector<std::string>& AmountFieldNames();
    static const std::vector<std::string>& ItemFieldNames();

    // A frame task for the caller to run (the gift-code view runs it on itself); callback runs
    // exactly once, also when the online layer goes away meanwhile.
    static host::Task Redeem(std::string code, IGiftCodeRewardAdapter* rewardAdapter,
                             GiftCodeCallback callback);
    static std::vector<GiftCodeRewardItem> ResolveRewards(const Json& rewardToken,
                                                          IGiftCodeRewardAdapter* rewardAdapter);
    static std::string BuildRewardSummary(const std::vector<GiftCodeRewardItem>& rewards,
                                          IGiftCodeRewardAdapter* rewardAdapter);

    // A whole number read from one JSON value: an integer as it is, a number with a fraction
    // rounded down, a string holding a 32-bit decimal integer; accepted when above 0 (or 0
    // with allowZero), else -1.
    static int TryReadPositiveInt(const Json& value, bool allowZero = false);
    // The first of names (exact key) whose value reads as a whole number above 0, else -1.
    static int GetIntValue(const Json& object, const std::vector<std::string>& names);
};

} // namespace Bus
