// The production verifier: an ID token (a JWT) is good when it is signed RS256 by a key of
// the provider's key set, names one of the expected issuers and our audience, has not
// expired (allowing a small clock skew, also for "iat" and "nbf") and carries a subject and
// a nonce (the sign-in endpoint checks the nonce against the request). The key set is a
// JWKS file that is read again whenever it changes, so keys can rotate without a restart;
// a changed file that cannot be read keeps the keys that were good.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "server/api/IdentityVerifier.h"

namespace tangle::server {

struct Rs256VerifierOptions {
    std::filesystem::path jwksFile;
    std::vector<std::string> issuers;
    std::string audience;
    int64_t clockSkewSeconds = 60;
};

// nullptr and *error when the key set cannot be read now.
std::unique_ptr<IdentityVerifier> MakeRs256IdentityVerifier(const Rs256VerifierOptions& options,
                                                            std::string* error);

} // namespace tangle::server
