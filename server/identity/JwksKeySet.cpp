/*
 * Turns JSON Web Key Set text into OpenSSL public keys and checks signatures with them. Load hands
 * a file's text to Parse, which skips keys meant for other uses but rejects the whole set when an
 * RSA signing key in it is broken or repeated. A caller picks a key with Find and passes it to
 * VerifyRs256. The set owns the keys, so a found pointer is valid only while the set or a copy of
 * it lives.
 */
#include "server/identity/JwksKeySet.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <sstream>

#include "base/Base64.h"

namespace tangle::server {

namespace {

// An RSA public key from its modulus and exponent (big-endian bytes).
EVP_PKEY* RsaPublicKey(const std::string& modulus, const std::string& exponent) {
    auto bytes = [](const std::string& s) {
        return reinterpret_cast<const unsigned char*>(s.data());
    };
    BIGNUM* n = BN_bin2bn(bytes(modulus), static_cast<int>(modulus.size()), nullptr);
    BIGNUM* e = BN_bin2bn(bytes(exponent), static_cast<int>(exponent.size()), nullptr);
    OSSL_PARAM_BLD* build = OSSL_PARAM_BLD_new();
    OSSL_PARAM* params = nullptr;
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    // The allocations are tested in this one chain, so a failure at any point falls through to the
    // common clean-up, where the free functions accept null. The builder refers to n and e until
    // the parameters are made, so they are freed only afterwards.
    if (n && e && build && context && OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_N, n) &&
        OSSL_PARAM_BLD_push_BN(build, OSSL_PKEY_PARAM_RSA_E, e) &&
        (params = OSSL_PARAM_BLD_to_param(build)) && EVP_PKEY_fromdata_init(context) == 1) {
        if (EVP_PKEY_fromdata(context, &key, EVP_PKEY_PUBLIC_KEY, params) != 1) key = nullptr;
    }
    EVP_PKEY_CTX_free(context);
    OSSL_PARAM_free(params);
    OSSL_PARAM_BLD_free(build);
    BN_free(n);
    BN_free(e);
    return key;
}

// A missing member and one that is not a string both read as empty, which Parse takes as "not
// stated".
std::string JwkText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : "";
}

} // namespace

void JwksKeySet::KeyDeleter::operator()(EVP_PKEY* key) const {
    EVP_PKEY_free(key);
}

std::optional<JwksKeySet> JwksKeySet::Parse(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    // With exceptions off, bad JSON comes back as a discarded value instead of a throw.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("keys") ||
        !root["keys"].is_array()) {
        return fail("not a JSON Web Key Set (an object with an array \"keys\")");
    }
    JwksKeySet set;
    for (const auto& jwk : root["keys"]) {
        if (!jwk.is_object() || JwkText(jwk, "kty") != "RSA") continue;
        std::string use = JwkText(jwk, "use"), alg = JwkText(jwk, "alg");
        // Both members are optional: absent passes, but a stated value must fit RS256 signing, so
        // a key with use "enc" is skipped without an error.
        if ((!use.empty() && use != "sig") || (!alg.empty() && alg != "RS256")) continue;
        auto n = base::Base64UrlDecode(JwkText(jwk, "n"));
        auto e = base::Base64UrlDecode(JwkText(jwk, "e"));
        std::string kid = JwkText(jwk, "kid");
        if (!n || !e || n->empty() || e->empty())
            return fail("key \"" + kid + "\" has no valid n and e");
        EVP_PKEY* key = RsaPublicKey(*n, *e);
        if (!key) return fail("key \"" + kid + "\" is not a valid RSA public key");
        // The map does not own the new key yet, so it is freed by hand. Keys without a kid are
        // stored under the empty id, so two of them also count as a repeat.
        if (set.keys_.count(kid)) {
            EVP_PKEY_free(key);
            return fail("key id \"" + kid + "\" appears twice");
        }
        set.keys_[kid] = std::shared_ptr<EVP_PKEY>(key, KeyDeleter());
    }
    if (set.keys_.empty()) return fail("the key set holds no RSA signing key");
    return set;
}

std::optional<JwksKeySet> JwksKeySet::Load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read key set " + file.string();
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    std::string why;
    auto set = Parse(text.str(), &why);
    if (!set && error) *error = file.string() + ": " + why;
    return set;
}

EVP_PKEY* JwksKeySet::Find(const std::string& kid) const {
    if (kid.empty()) return keys_.size() == 1 ? keys_.begin()->second.get() : nullptr;
    auto it = keys_.find(kid);
    return it == keys_.end() ? nullptr : it->second.get();
}

bool JwksKeySet::VerifyRs256(EVP_PKEY* key, const std::string& signedText,
                             const std::string& signature) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // EVP_DigestVerify gives 1 for a match and 0 or a negative number otherwise, hence the
    // comparison with 1 rather than a test for non-zero.
    bool ok = context && EVP_DigestVerifyInit(context, nullptr, EVP_sha256(), nullptr, key) == 1 &&
              EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()),
                               signature.size(),
                               reinterpret_cast<const unsigned char*>(signedText.data()),
                               signedText.size()) == 1;
    EVP_MD_CTX_free(context);
    return ok;
}

} // namespace tangle::server
