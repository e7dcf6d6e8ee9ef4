// The gift-code screen's reading of a reward payload, by rules of its own (apart from the
// purchase payload's, wire/RewardPayload.h): first match wins among one item
// ({"item_type": 2, "amount": 3}), a list of such items (those that do not resolve are skipped)
// and an object of named rewards ({"coins": 100, "shuffle": 2}). The client grants by it; the
// server checks a gift code's payload by it before storing the code.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "wire/Record.h"

namespace Bus {

// One reward the payload names: by name (the named form) or by item type (the other forms).
struct GiftRewardEntry {
    bool named = false;
    std::string name;
    int itemType = -1;
    int amount = 0;
};

// Whether an entry resolves to an item (the game's decision); only accepted entries count.
using GiftRewardAccept = std::function<bool(const GiftRewardEntry&)>;

std::vector<GiftRewardEntry> ReadGiftCodeReward(const Json& token, const GiftRewardAccept& accept);

const std::vector<std::string>& GiftAmountFieldNames();
const std::vector<std::string>& GiftItemFieldNames();
// A whole number read from one JSON value: an integer as it is, a number with a fraction
// rounded down, a string holding a 32-bit decimal integer; accepted when above 0 (or 0 with
// allowZero), else -1.
int ReadGiftWholeNumber(const Json& value, bool allowZero = false);
// The first of names (exact key) whose value reads as a whole number above 0, else -1.
int ReadGiftIntValue(const Json& object, const std::vector<std::string>& names);

// The first item key whose total is beyond what one reward holds (the reward limits), or "".
std::string GiftTotalOverLimit(const std::vector<std::pair<std::string, int>>& items);

// What the payload grants, as (item key or "coins", amount) in payload order.
std::vector<std::pair<std::string, int>> GiftCodeRewardItems(const Json& token);

// Why the game grants nothing for this gift-code payload, in one line, or "" when it grants.
std::string GiftCodeRewardProblem(const Json& token);

} // namespace Bus
