// Gift codes are matched without regard to case or surrounding blanks: both the admin
// command and the redeem endpoint store and look up the normalized form.
#pragma once

#include <string>

namespace tangle::server {

// Longer than this, a text is no gift code.
constexpr size_t MaxGiftCodeLength = 64;

// Trimmed and upper-cased.
std::string NormalizeGiftCode(const std::string& code);
// Why a normalized code can be no gift code (too long, a control character), or "".
std::string GiftCodeProblem(const std::string& normalizedCode);

} // namespace tangle::server
