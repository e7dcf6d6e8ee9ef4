// Checks the ID token a player signs in with and says who it names. One interface, so a
// verifier of a production identity provider's tokens can replace the development one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tangle::server {

struct VerifiedIdentity {
    std::string subject; // stable user id at the provider
    std::string name;
    std::string nonce; // the nonce the token was requested with; "" when it carries none
};

class IdentityVerifier {
  public:
    virtual ~IdentityVerifier() = default;
    // The identity, or nullopt and the reason in *error.
    virtual std::optional<VerifiedIdentity> Verify(const std::string& idToken, int64_t now,
                                                   std::string* error) const = 0;
};

// Verifies the tokens of the desktop development identity provider (HS256 with the shared
// identity key, fixed issuer, audience = the web client id).
std::unique_ptr<IdentityVerifier> MakeDevIdentityVerifier(const std::string& identityKey,
                                                          const std::string& audience);

} // namespace tangle::server
