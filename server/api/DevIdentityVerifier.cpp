/*
 * Adapts the wire library's development ID token check to the IdentityVerifier interface. The
 * class sits in an unnamed namespace, so other files get one through the factory function.
 */
#include <wire/DevIdentityToken.h>

#include "server/api/IdentityVerifier.h"

namespace tangle::server {

namespace {

class DevIdentityVerifier final : public IdentityVerifier {
  public:
    DevIdentityVerifier(std::string key, std::string audience)
        : key_(std::move(key)), audience_(std::move(audience)) {}

    std::optional<VerifiedIdentity> Verify(const std::string& idToken, int64_t now,
                                           std::string* error) const override {
        // The caller supplies the time, so a clock set in Settings can apply here too.
        auto claims = Bus::DevIdentityToken::Verify(idToken, key_, audience_, now, error);
        if (!claims) return std::nullopt;
        // Filled by position, so the order must match VerifiedIdentity. The nonce is handed on for
        // sign-in to compare.
        return VerifiedIdentity{claims->sub, claims->name, claims->nonce};
    }

  private:
    std::string key_;
    std::string audience_;
};

} // namespace

std::unique_ptr<IdentityVerifier> MakeDevIdentityVerifier(const std::string& identityKey,
                                                          const std::string& audience) {
    return std::make_unique<DevIdentityVerifier>(identityKey, audience);
}

} // namespace tangle::server
