// Gift codes are matched without regard to case or surrounding blanks: both the admin
// command and the redeem endpoint store and look up the normalized form.
#pragma once

#include <string>

namespace tangle::server {

// Trimmed and upper-cased.
std::string NormalizeGiftCode(const std::string& code);

} // namespace tangle::server
