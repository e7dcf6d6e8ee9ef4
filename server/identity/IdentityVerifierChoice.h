// The identity verifier the settings choose (identity_verifier: "development" or
// "production"), and how to say which one runs.
#pragma once

#include <memory>
#include <string>

#include "server/Settings.h"
#include "server/api/IdentityVerifier.h"

namespace tangle::server {

// nullptr and *error when the chosen verifier cannot start (an unreadable key set).
std::unique_ptr<IdentityVerifier> MakeIdentityVerifier(const Settings& settings,
                                                       std::string* error);

// One line for the start-up log, e.g. "production: RS256 ID tokens, keys from /etc/jwks.json".
std::string DescribeIdentityVerifier(const Settings& settings);

} // namespace tangle::server
