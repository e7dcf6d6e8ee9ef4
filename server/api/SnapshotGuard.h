// What a player saves under the game's cloud-save key must be a snapshot the account could
// hold: the game's format, no negative counter, nothing over the game's caps, a level of the
// set, a saved_at not from the future and no more coins than the account could have come by
// (Bus::MaxCoinsHeld with what the server granted it). Anything else is refused with HTTP 400
// and the refusal's code, stored nowhere, and flagged for the account (logged once an hour).
#pragma once

#include <string>

#include "server/api/ApiContext.h"

namespace tangle::server {

// How long after a flagged refusal further ones of the account only count as its repeats.
constexpr int64_t kFlagQuietSeconds = 3600;

// Throws ApiError when `value` may not be stored under `key`.
void RefuseImpossibleSnapshot(const ApiContext& ctx, const ApiCall& call, const std::string& key,
                              const std::string& value);

} // namespace tangle::server
