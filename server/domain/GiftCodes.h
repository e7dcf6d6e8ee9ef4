// Gift codes are matched without regard to case or surrounding blanks: both the admin
// command and the redeem endpoint store and look up the normalized form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/store/Store.h"

namespace tangle::server {

// Longer than this, a text is no gift code.
constexpr size_t MaxGiftCodeLength = 64;

// Trimmed and upper-cased.
std::string NormalizeGiftCode(const std::string& code);
// Why a normalized code can be no gift code (too long, a control character), or "".
std::string GiftCodeProblem(const std::string& normalizedCode);

// A new code as an operator typed it, from the admin command or the console's form.
struct GiftCodeRequest {
    std::string code;
    std::string reward;  // the reward payload's JSON
    std::string maxUses; // "" for unlimited
    std::string expires; // "" for never; a UTC date or time
};

struct GiftCodeRefusal {
    enum Field { Code, Reward, MaxUses, Expires } field = Code;
    std::string message; // what is wrong with the field, to follow its name
};

// The record to store, checked as the redeem endpoint and the game will read it: the code's
// form, a payload the gift-code screen grants something for, a positive use limit, a date.
std::optional<CodeRecord> NewGiftCode(const GiftCodeRequest& request, int64_t now,
                                      GiftCodeRefusal* refusal);

} // namespace tangle::server
