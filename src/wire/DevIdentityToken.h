// The ID token of the desktop development identity provider: a compact JWS signed with
// HS256 and the shared identity key. The credential stand-in mints it; the game server
// verifies signature, issuer, audience (the web client id), expiry and issue time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Record.h"

namespace Bus {

struct DevIdentityClaims {
    std::string iss;
    std::string aud;
    std::string sub;
    std::string name;
    std::string nonce;
    int64_t iat = 0; // Unix seconds
    int64_t exp = 0; // Unix seconds
    TANGLE_RECORD(DevIdentityClaims, iss, aud, sub, name, nonce, iat, exp)
};

class DevIdentityToken {
  public:
    static constexpr const char* Issuer = "tangle-dev-identity";
    static constexpr int64_t IssuedAheadSeconds = 60;

    // Signs the claims as given (an empty iss becomes Issuer).
    static std::string Mint(const DevIdentityClaims& claims, const std::string& identityKey);
    // The claims of a token that is signed with the key, names Issuer and the audience, has
    // not expired at `now` and was issued no later than IssuedAheadSeconds after it; nullopt
    // and the reason in *error otherwise.
    static std::optional<DevIdentityClaims> Verify(const std::string& token,
                                                   const std::string& identityKey,
                                                   const std::string& audience, int64_t now,
                                                   std::string* error);
};

} // namespace Bus
