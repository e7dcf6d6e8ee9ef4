#include <gtest/gtest.h>

#include <wire/DevIdentityToken.h>
#include <wire/PurchaseToken.h>

namespace {

Bus::PurchasePayload SamplePurchase() {
    Bus::PurchasePayload p;
    p.product_id = "coins_pack_3";
    p.order_id = "GPA.1234";
    p.obfuscated_account_id = "TO0123";
    p.purchase_state = Bus::PurchaseToken::Pending;
    p.purchase_time = 1766400000123;
    p.nonce = "abc";
    return p;
}

Bus::DevIdentityClaims SampleClaims() {
    Bus::DevIdentityClaims c;
    c.aud = "web-client";
    c.sub = "user-1";
    c.name = "Ada";
    c.nonce = "nonce-1";
    c.iat = 1000;
    c.exp = 2000;
    return c;
}

// Flips one character of the token's given part (0-based, split at '.').
std::string Tamper(std::string token, int part) {
    size_t start = 0;
    for (int i = 0; i < part; ++i)
        start = token.find('.', start) + 1;
    token[start + 2] = token[start + 2] == 'A' ? 'B' : 'A';
    return token;
}

} // namespace

TEST(PurchaseToken, IssuedTokenVerifiesWithEveryField) {
    std::string token = Bus::PurchaseToken::Issue(SamplePurchase(), "store-key");
    std::string error;
    auto p = Bus::PurchaseToken::Verify(token, "store-key", &error);
    ASSERT_TRUE(p) << error;
    EXPECT_EQ(p->product_id, "coins_pack_3");
    EXPECT_EQ(p->order_id, "GPA.1234");
    EXPECT_EQ(p->obfuscated_account_id, "TO0123");
    EXPECT_EQ(p->purchase_state, Bus::PurchaseToken::Pending);
    EXPECT_EQ(p->purchase_time, 1766400000123);
    EXPECT_EQ(p->nonce, "abc");
    EXPECT_EQ(token.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_."),
              std::string::npos);
}

TEST(PurchaseToken, ForgedAlteredAndMalformedTokensAreRefused) {
    std::string token = Bus::PurchaseToken::Issue(SamplePurchase(), "store-key");
    std::string otherKey = Bus::PurchaseToken::Issue(SamplePurchase(), "another-key");
    for (const std::string& bad : {otherKey, Tamper(token, 0), Tamper(token, 1), std::string(""),
                                   std::string("."), token.substr(0, token.find('.')), token + ".x",
                                   std::string("!!!.???"), token.substr(0, token.size() - 1)}) {
        std::string error;
        EXPECT_FALSE(Bus::PurchaseToken::Verify(bad, "store-key", &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
}

TEST(DevIdentityToken, MintedTokenVerifiesAndKeepsItsClaims) {
    std::string token = Bus::DevIdentityToken::Mint(SampleClaims(), "id-key");
    std::string error;
    auto c = Bus::DevIdentityToken::Verify(token, "id-key", "web-client", 1500, &error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->iss, "tangle-dev-identity");
    EXPECT_EQ(c->sub, "user-1");
    EXPECT_EQ(c->name, "Ada");
    EXPECT_EQ(c->nonce, "nonce-1");
    EXPECT_EQ(c->iat, 1000);
    EXPECT_EQ(c->exp, 2000);
}

TEST(DevIdentityToken, RefusesWrongKeyAudienceIssuerExpiryAndTampering) {
    auto claims = SampleClaims();
    std::string good = Bus::DevIdentityToken::Mint(claims, "id-key");
    auto wrongIssuer = claims;
    wrongIssuer.iss = "someone-else";
    auto noSubject = claims;
    noSubject.sub = "";
    auto issuedAhead = claims;
    issuedAhead.iat = 1500 + Bus::DevIdentityToken::IssuedAheadSeconds + 1;
    auto issuedBefore1970 = claims;
    issuedBefore1970.iat = -1;
    // An unsigned token that claims alg "none".
    std::string unsignedToken =
        "eyJhbGciOiJub25lIn0." + good.substr(good.find('.') + 1, good.rfind('.') - good.find('.'));
    struct Case {
        std::string token;
        std::string audience;
        int64_t now;
        std::string reason;
    } cases[] = {
        {Bus::DevIdentityToken::Mint(claims, "other-key"), "web-client", 1500, "signature"},
        {good, "other-client", 1500, "audience"},
        {Bus::DevIdentityToken::Mint(wrongIssuer, "id-key"), "web-client", 1500, "issuer"},
        {good, "web-client", 2000, "expired"},
        {good, "web-client", 2001, "expired"},
        {Tamper(good, 1), "web-client", 1500, ""},
        {Bus::DevIdentityToken::Mint(noSubject, "id-key"), "web-client", 1500, "subject"},
        {Bus::DevIdentityToken::Mint(issuedAhead, "id-key"), "web-client", 1500, "future"},
        {Bus::DevIdentityToken::Mint(issuedBefore1970, "id-key"), "web-client", 1500, "future"},
        {unsignedToken, "web-client", 1500, "HS256"},
        {"a.b", "web-client", 1500, "JWS"},
        {"", "web-client", 1500, "JWS"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(Bus::DevIdentityToken::Verify(c.token, "id-key", c.audience, c.now, &error))
            << c.token;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
