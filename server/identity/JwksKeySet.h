// The public keys of an identity provider, read from a JSON Web Key Set: {"keys": [{"kty":
// "RSA", "kid": …, "n": …, "e": …}, …]}. Only RSA signing keys are kept; each is held as an
// OpenSSL key ready to verify RS256 signatures.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace tangle::server {

class JwksKeySet {
  public:
    // nullopt and *error when the text is not a key set with at least one usable key.
    static std::optional<JwksKeySet> Parse(const std::string& json, std::string* error);
    static std::optional<JwksKeySet> Load(const std::filesystem::path& file, std::string* error);

    // The key with this id; with an empty id, the only key of a set of one. nullptr if none.
    EVP_PKEY* Find(const std::string& kid) const;
    size_t Size() const { return keys_.size(); }

    // Whether `signature` is the RS256 signature of `signedText` by `key`.
    static bool VerifyRs256(EVP_PKEY* key, const std::string& signedText,
                            const std::string& signature);

  private:
    struct KeyDeleter {
        void operator()(EVP_PKEY* key) const;
    };
    std::map<std::string, std::shared_ptr<EVP_PKEY>> keys_; // by kid
};

} // namespace tangle::server
