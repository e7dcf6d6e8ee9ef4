// The reward payload: the loose JSON value the game server hands out with a paid order or a
// gift code, and what the game grants for it. One reading for both sides: the client grants by
// it, and the server refuses to store a payload (a gift code, a product's bonus) that the
// client would not grant.
//
// Payload forms: an object ({"coins": 100, "shuffle": 1, "items": {"force_collect": 2}}) or a
// list of elements ({"item_type": 0, "amount": 100} or {"key": "shuffle", "count": 1});
// anything else is no reward. Each amount is the first positive one of its keys; a member or
// element without one (zero, negative, not a number) or with an unknown name is skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "wire/Record.h"
#include "wire/RewardGrantData.h"

namespace Bus {

// More than this in one reward is no genuine grant: the payload is broken or forged, and
// granting part of it would be a guess, so it is refused whole.
constexpr int32_t MaxRewardCoins = 10'000'000;
constexpr int32_t MaxRewardItems = 10'000;

struct RewardPayloadReading {
    std::optional<RewardGrantData> grant; // nullopt: the payload is no reward at all
    std::string refusal;                  // why the grant is over a limit, or ""
};

RewardPayloadReading ReadRewardPayload(const Json& payload);

// A JSON value as a whole number: an integer as itself, anything else by its plain text (a
// string's content, a number's digits) when that is a 32-bit decimal integer with optional
// sign and surrounding white space. Null, booleans, objects and arrays are no number.
std::optional<int32_t> ReadRewardNumber(const Json* value);

// The item key a payload name stands for ("coins" for coins), or "" for none.
std::string MapRewardItemKey(const std::string& name);

// The key a numbered item type stands for (0 coins, 1 shuffle, 2 force collect), or "".
std::string MapRewardItemType(int64_t itemType);

// Why the game grants nothing for this payload, in one line, or "" when it grants.
std::string RewardPayloadProblem(const Json& payload);

} // namespace Bus
