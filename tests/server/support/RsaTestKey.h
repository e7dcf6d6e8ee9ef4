// An RSA key pair made for one test, standing in for an identity provider's signing key: its
// public half as a JSON Web Key, and RS256-signed JWTs.
#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

typedef struct evp_pkey_st EVP_PKEY;

namespace servertest {

class RsaTestKey {
  public:
    explicit RsaTestKey(std::string kid, int bits = 2048);
    ~RsaTestKey();
    RsaTestKey(const RsaTestKey&) = delete;
    RsaTestKey& operator=(const RsaTestKey&) = delete;

    const std::string& Kid() const { return kid_; }
    // {"kty":"RSA","kid":…,"use":"sig","alg":"RS256","n":…,"e":…}
    nlohmann::json Jwk() const;
    // header.payload.signature with the given header (alg, kid, …) and claims, signed RS256
    // with this key whatever the header says.
    std::string Sign(const nlohmann::json& header, const nlohmann::json& claims) const;
    // The usual header: {"alg":"RS256","kid":Kid(),"typ":"JWT"}.
    std::string Sign(const nlohmann::json& claims) const;

  private:
    std::string kid_;
    EVP_PKEY* key_ = nullptr;
};

// {"keys":[…]} of the given keys' public halves.
std::string JwksOf(std::initializer_list<const RsaTestKey*> keys);

} // namespace servertest
