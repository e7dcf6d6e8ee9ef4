/*
 * Turns the identity_verifier setting into a verifier and into the text that names it. Both
 * functions make the same comparison with "production" and must stay in step, or the start-up log
 * would name a check that is not running.
 */
#include "server/identity/IdentityVerifierChoice.h"

#include "server/identity/Rs256IdentityVerifier.h"

namespace tangle::server {

std::unique_ptr<IdentityVerifier> MakeIdentityVerifier(const Settings& settings,
                                                       std::string* error) {
    if (settings.identityVerifier != "production") {
        return MakeDevIdentityVerifier(settings.identityKey, settings.webClientId);
    }
    return MakeRs256IdentityVerifier({settings.identityJwksFile, settings.identityIssuers,
                                      settings.webClientId, settings.identityClockSkewSeconds},
                                     error);
}

std::string DescribeIdentityVerifier(const Settings& settings) {
    if (settings.identityVerifier != "production") {
        return "development: HS256 ID tokens of the development identity provider";
    }
    std::string issuers;
    // Puts a comma before every issuer but the first: a and b give "a, b".
    for (const auto& issuer : settings.identityIssuers)
        issuers += (issuers.empty() ? "" : ", ") + issuer;
    return "production: RS256 ID tokens from " + issuers + ", keys from " +
           settings.identityJwksFile.string();
}

} // namespace tangle::server
