/*
 * Generates an RSA key with OpenSSL and gives out both sides of a token check: the public numbers
 * as JSON and tokens signed with the private half. The key id ties them together, as it stands in
 * the JSON Web Key and in the usual token header. The object owns the OpenSSL key from
 * construction to destruction, which is why it cannot be copied.
 */
#include "RsaTestKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <stdexcept>

#include "base/Base64.h"

namespace servertest {

namespace {

// OpenSSL allocates the number because `value` starts null, so it is freed here. The bytes are
// big-endian without leading zeros: the exponent 65537 is 01 00 01, which encodes to "AQAB".
std::string BigNumberParam(EVP_PKEY* key, const char* name) {
    BIGNUM* value = nullptr;
    if (EVP_PKEY_get_bn_param(key, name, &value) != 1) throw std::runtime_error("no RSA param");
    std::string bytes(static_cast<size_t>(BN_num_bytes(value)), '\0');
    BN_bn2bin(value, reinterpret_cast<unsigned char*>(bytes.data()));
    BN_free(value);
    return base::Base64UrlEncode(bytes);
}

} // namespace

RsaTestKey::RsaTestKey(std::string kid, int bits) : kid_(std::move(kid)) {
    key_ = EVP_RSA_gen(static_cast<unsigned>(bits));
    if (!key_) throw std::runtime_error("cannot make an RSA key");
}

RsaTestKey::~RsaTestKey() {
    EVP_PKEY_free(key_);
}

nlohmann::json RsaTestKey::Jwk() const {
    return {{"kty", "RSA"},
            {"kid", kid_},
            {"use", "sig"},
            {"alg", "RS256"},
            {"n", BigNumberParam(key_, OSSL_PKEY_PARAM_RSA_N)},
            {"e", BigNumberParam(key_, OSSL_PKEY_PARAM_RSA_E)}};
}

// The signature covers the encoded text with its dot, not the raw JSON, so the very string that
// was signed must go into the token.
std::string RsaTestKey::Sign(const nlohmann::json& header, const nlohmann::json& claims) const {
    std::string signedText =
        base::Base64UrlEncode(header.dump()) + "." + base::Base64UrlEncode(claims.dump());
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    size_t length = 0;
    std::string signature;
    // The first EVP_DigestSign has no buffer and only reports the size needed; the second one
    // signs.
    if (EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, key_) == 1 &&
        EVP_DigestSign(context, nullptr, &length,
                       reinterpret_cast<const unsigned char*>(signedText.data()),
                       signedText.size()) == 1) {
        signature.resize(length);
        EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(signedText.data()),
                       signedText.size());
        // The second call sets `length` to the bytes really written, which may be fewer than first
        // reported.
        signature.resize(length);
    }
    EVP_MD_CTX_free(context);
    return signedText + "." + base::Base64UrlEncode(signature);
}

std::string RsaTestKey::Sign(const nlohmann::json& claims) const {
    return Sign({{"alg", "RS256"}, {"kid", kid_}, {"typ", "JWT"}}, claims);
}

// The array is created explicitly, so an empty list still gives {"keys":[]}.
std::string JwksOf(std::initializer_list<const RsaTestKey*> keys) {
    nlohmann::json set = {{"keys", nlohmann::json::array()}};
    for (const RsaTestKey* key : keys)
        set["keys"].push_back(key->Jwk());
    return set.dump();
}

} // namespace servertest
