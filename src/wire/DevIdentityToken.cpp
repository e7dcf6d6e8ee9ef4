/*
 * Builds and checks tokens of three base64url parts joined by dots: header, claims JSON and HMAC.
 * Mint signs the first two parts as encoded text, and Verify recomputes the HMAC over those parts
 * as received before it decodes the claims. Both go through Sign, so a change there makes tokens
 * minted earlier fail.
 */
#include "DevIdentityToken.h"

#include <vector>

#include "Crypto.h"
#include "base/Base64.h"

namespace Bus {

namespace {

const char* kHeader = R"({"alg":"HS256","typ":"JWT"})";

struct JwsHeader {
    std::string alg;
    std::string typ;
    TANGLE_RECORD(JwsHeader, alg, typ)
};

// Keeps empty parts: "a.b." gives three with the last one empty, and an empty token gives one.
// Verify counts on this for its check of exactly three.
std::vector<std::string> SplitDots(const std::string& token) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t dot = token.find('.', start);
        parts.push_back(token.substr(start, dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

// Gives nullopt for bad base64url, for JSON that does not read as T, and for a reading that
// succeeds without a value.
template <class T> std::optional<T> DecodeSegment(const std::string& segment) {
    auto text = base::Base64UrlDecode(segment);
    if (!text) return std::nullopt;
    auto read = ReadJson<T>(*text);
    return read.Failed() ? std::nullopt : read.value;
}

std::string Sign(const std::string& key, const std::string& signingInput) {
    return Crypto::HmacSha256(key, signingInput);
}

} // namespace

std::string DevIdentityToken::Mint(const DevIdentityClaims& claims,
                                   const std::string& identityKey) {
    DevIdentityClaims c = claims;
    if (c.iss.empty()) c.iss = Issuer;
    std::string signingInput =
        base::Base64UrlEncode(kHeader) + "." + base::Base64UrlEncode(WriteJson(c));
    return signingInput + "." + base::Base64UrlEncode(Sign(identityKey, signingInput));
}

std::optional<DevIdentityClaims> DevIdentityToken::Verify(const std::string& token,
                                                          const std::string& identityKey,
                                                          const std::string& audience, int64_t now,
                                                          std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return std::optional<DevIdentityClaims>();
    };
    auto parts = SplitDots(token);
    if (parts.size() != 3) return fail("not a compact JWS");
    auto header = DecodeSegment<JwsHeader>(parts[0]);
    // Sign computes HMAC-SHA256 whatever the header says, so a header naming another algorithm is
    // turned away here.
    if (!header || header->alg != "HS256") return fail("token is not signed with HS256");
    auto signature = base::Base64UrlDecode(parts[2]);
    // The HMAC covers the segments as received, not re-encoded JSON, so the minter's member order
    // and spacing do not matter.
    if (!signature ||
        !Crypto::ConstantTimeEquals(*signature, Sign(identityKey, parts[0] + "." + parts[1]))) {
        return fail("signature does not match");
    }
    auto claims = DecodeSegment<DevIdentityClaims>(parts[1]);
    if (!claims) return fail("claims are unreadable");
    if (claims->iss != Issuer) return fail("wrong issuer");
    if (claims->aud != audience) return fail("wrong audience");
    if (claims->sub.empty()) return fail("no subject");
    // The token is already expired in the second exp names: with now = 1000, exp 1000 fails and
    // 1001 passes. For iat below, 1060 passes and 1061 fails.
    if (claims->exp <= now) return fail("token expired");
    // The minting machine's clock may run a little ahead; a token from further ahead (or from
    // before 1970) was not minted by a clock at all.
    if (claims->iat < 0 || claims->iat > now + IssuedAheadSeconds)
        return fail("issued in the future (iat)");
    return claims;
}

} // namespace Bus
