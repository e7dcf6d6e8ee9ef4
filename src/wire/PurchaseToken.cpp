/*
 * Issue signs the encoded payload and Verify undoes that in a fixed order: shape, signature, then
 * base64url, JSON and product id. The payload is decoded only after its signature has matched.
 */
#include "PurchaseToken.h"

#include "Crypto.h"
#include "base/Base64.h"

namespace Bus {

std::string PurchaseToken::Issue(const PurchasePayload& payload, const std::string& storeKey) {
    // The HMAC covers the base64url text rather than the JSON, so Verify can check the characters
    // it received without writing the record again.
    std::string body = base::Base64UrlEncode(WriteJson(payload));
    return body + "." + base::Base64UrlEncode(Crypto::HmacSha256(storeKey, body));
}

std::optional<PurchasePayload>
PurchaseToken::Verify(const std::string& token, const std::string& storeKey, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::optional<PurchasePayload>();
    };
    size_t dot = token.find('.');
    // The base64url alphabet has no dot, so one dot is the only valid shape: "ab" and "a.b.c" are
    // both refused.
    if (dot == std::string::npos || token.find('.', dot + 1) != std::string::npos) {
        return fail("purchase token is not two dot-separated parts");
    }
    std::string body = token.substr(0, dot);
    auto signature = base::Base64UrlDecode(token.substr(dot + 1));
    if (!signature || !Crypto::ConstantTimeEquals(*signature, Crypto::HmacSha256(storeKey, body))) {
        return fail("purchase token signature does not match");
    }
    auto text = base::Base64UrlDecode(body);
    if (!text) return fail("purchase token payload is not base64url");
    auto payload = ReadJson<PurchasePayload>(*text);
    if (payload.Failed()) return fail("purchase token payload is unreadable: " + payload.error);
    // Blank text and a literal null read without an error but give no value, hence this separate
    // check before the payload is used.
    if (!payload.value || payload.value->product_id.empty()) {
        return fail("purchase token payload names no product");
    }
    return payload.value;
}

} // namespace Bus
