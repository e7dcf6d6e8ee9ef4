// The production sign-in check: RS256 ID tokens against a key set file, with its issuer,
// audience, expiry (with clock skew), subject and nonce; keys that rotate by rewriting the
// file; and the server choosing it by its settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <wire/DevIdentityToken.h>

#include "RsaTestKey.h"
#include "ServerFixture.h"
#include "TempDir.h"
#include "server/identity/Rs256IdentityVerifier.h"

using servertest::JwksOf;
using servertest::RsaTestKey;
using tangle::server::IdentityVerifier;
using Json = nlohmann::json;

namespace {

// The fixed time in seconds that Check passes to Verify, so the expiry edges are exact and don't
// depend on the machine's clock.
constexpr int64_t kNow = 1767225600;

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    // A whole new file in place of the old one, as a deployment would put it there.
    auto temp = file;
    temp += ".new";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the rename. A named stream could still hold unwritten text when the new file
    // takes the old one's place.
    std::ofstream(temp) << text;
    std::filesystem::rename(temp, file);
}

// The claims of a token that passes; a case changes one of them, so a refusal points at that claim
// alone.
Json Claims() {
    return {{"iss", "https://id.example"},
            {"aud", "client-1.apps.example"},
            {"sub", "user-42"},
            {"name", "Ada"},
            {"nonce", "n-1"},
            {"iat", kNow - 10},
            {"exp", kNow + 3600}};
}

class Rs256Verifier : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteFile(jwks, JwksOf({&key}));
        std::string error;
        // The key set has to be on disk first, because a verifier is made only from a readable
        // one. The last setting, 60, is the clock skew in seconds that the time cases below are
        // built around.
        verifier = tangle::server::MakeRs256IdentityVerifier(
            {jwks, {"https://id.example", "id.example"}, "client-1.apps.example", 60}, &error);
        ASSERT_TRUE(verifier) << error;
    }

    // "" when accepted, else the reason.
    std::string Check(const std::string& token, int64_t now = kNow) {
        std::string error;
        auto identity = verifier->Verify(token, now, &error);
        if (identity) {
            EXPECT_EQ(identity->subject, "user-42");
            EXPECT_EQ(identity->nonce, "n-1");
            return "";
        }
        // A refusal without a reason would come back as "" and be taken for an acceptance.
        EXPECT_FALSE(error.empty());
        return error;
    }

    // Members are built in this order: `jwks` is derived from `temp.path`, so `temp` has to stay
    // above it.
    servertest::TempDir temp;
    std::filesystem::path jwks = temp.path / "jwks.json";
    RsaTestKey key{"key-1"};
    std::unique_ptr<IdentityVerifier> verifier;
};

} // namespace

TEST_F(Rs256Verifier, AcceptsOnlyTokensThatPassEveryCheck) {
    RsaTestKey stranger("key-1"); // same id, other key: a forged signature
    // Gives the good claims with one replaced or added. A null value removes the claim, so
    // with("exp", nullptr) makes a token without an expiry, not one whose expiry is JSON null.
    auto with = [](const char* claim, Json value) {
        Json c = Claims();
        if (value.is_null()) {
            c.erase(claim);
        } else {
            c[claim] = value;
        }
        return c;
    };
    std::string good = key.Sign(Claims());
    std::string tampered = good;
    // Flips the lowest bit of the fifth character of the claims part and leaves the signature
    // alone. The change may spoil the encoding, the JSON or only the signature match, so the case
    // names no particular reason.
    tampered[tampered.find('.') + 5] ^= 1;
    // With a skew of 60, an expiry 30 seconds ago passes and one exactly 60 seconds ago is
    // refused; an issue time 30 seconds ahead passes and 61 is refused. The huge numbers matter
    // because neither 2^64-1 nor 1e300 fits in int64_t, and converting such a double is undefined
    // behaviour, so the range must be checked before the conversion. The HS256 and "none" headers
    // name a known key id, which leaves the algorithm as the reason for refusal.
    struct Case {
        const char* name;
        std::string token;
        int64_t now;
        const char* refusal; // "" accepted; nullptr refused for whichever reason comes first
    } cases[] = {
        {"good", good, kNow, ""},
        {"second issuer", key.Sign(with("iss", "id.example")), kNow, ""},
        {"audience in a list", key.Sign(with("aud", Json::array({"x", "client-1.apps.example"}))),
         kNow, ""},
        {"expired within the skew", key.Sign(with("exp", kNow - 30)), kNow, ""},
        {"issued a little ahead", key.Sign(with("iat", kNow + 30)), kNow, ""},
        {"expired", key.Sign(with("exp", kNow - 60)), kNow, "expired"},
        {"no expiry", key.Sign(with("exp", nullptr)), kNow, "no expiry"},
        {"issued in the future", key.Sign(with("iat", kNow + 61)), kNow, "future"},
        {"not yet valid", key.Sign(with("nbf", kNow + 120)), kNow, "future"},
        {"iat 2^64-1", key.Sign(with("iat", UINT64_MAX)), kNow, "iat out of range"},
        {"iat 1e300", key.Sign(with("iat", 1e300)), kNow, "iat out of range"},
        {"iat negative", key.Sign(with("iat", -5)), kNow, "iat out of range"},
        {"iat a string", key.Sign(with("iat", "soon")), kNow, "iat out of range"},
        {"iat a fraction", key.Sign(with("iat", double(kNow) - 0.5)), kNow, ""},
        {"nbf -1e300", key.Sign(with("nbf", -1e300)), kNow, "nbf out of range"},
        {"exp 2^64-1", key.Sign(with("exp", UINT64_MAX)), kNow, "exp out of range"},
        {"exp 1e300", key.Sign(with("exp", 1e300)), kNow, "exp out of range"},
        {"wrong issuer", key.Sign(with("iss", "https://evil.example")), kNow, "wrong issuer"},
        {"wrong audience", key.Sign(with("aud", "other-client")), kNow, "wrong audience"},
        {"no audience", key.Sign(with("aud", nullptr)), kNow, "wrong audience"},
        {"no nonce", key.Sign(with("nonce", nullptr)), kNow, "no nonce"},
        {"no subject", key.Sign(with("sub", "")), kNow, "no subject"},
        {"forged signature", stranger.Sign(Claims()), kNow, "bad signature"},
        {"tampered claims", tampered, kNow, nullptr},
        {"unknown key id", key.Sign({{"alg", "RS256"}, {"kid", "key-9"}}, Claims()), kNow,
         "unknown key"},
        {"HS256 header", key.Sign({{"alg", "HS256"}, {"kid", "key-1"}}, Claims()), kNow,
         "not RS256"},
        {"alg none", key.Sign({{"alg", "none"}, {"kid", "key-1"}}, Claims()), kNow, "not RS256"},
        {"two parts", good.substr(0, good.rfind('.')), kNow, "not a JWT"},
        {"padded base64", good + "==", kNow, "malformed"},
        {"development token", Bus::DevIdentityToken::Mint({}, "k"), kNow, "not RS256"},
    };
    for (const auto& c : cases) {
        std::string refusal = Check(c.token, c.now);
        // The null test comes first because the next branch reads through the pointer.
        if (!c.refusal) {
            EXPECT_FALSE(refusal.empty()) << c.name;
        } else if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "") << c.name;
        } else {
            // Looks for a part of the message, so its wording may say more than the case lists.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.name << ": " << refusal;
        }
    }
}

TEST_F(Rs256Verifier, KeysRotateWhenTheFileChangesAndAnUnreadableFileKeepsTheLastGoodKeys) {
    RsaTestKey next("key-2");
    // Both tokens are signed before the file changes and stay within their lifetime, so from here
    // only the contents of the key set decide the answers. The verifier from SetUp is kept
    // throughout, so it has to notice each new file by itself.
    std::string oldToken = key.Sign(Claims());
    std::string newToken = next.Sign(Claims());
    EXPECT_EQ(Check(oldToken), "");
    EXPECT_NE(Check(newToken).find("unknown key"), std::string::npos);

    WriteFile(jwks, JwksOf({&key, &next})); // the provider publishes its next key
    EXPECT_EQ(Check(oldToken), "");
    EXPECT_EQ(Check(newToken), "");

    WriteFile(jwks, JwksOf({&next})); // and retires the old one
    // The new set replaces the old one and is not merged into it; otherwise a retired key would go
    // on being accepted.
    EXPECT_NE(Check(oldToken).find("unknown key"), std::string::npos);
    EXPECT_EQ(Check(newToken), "");

    // JSON cut off in the middle. The last good set holds only key-2, which is why the new token
    // is the one tried.
    WriteFile(jwks, "{\"keys\": [");
    EXPECT_EQ(Check(newToken), "") << "a broken file keeps the keys that were good";
}

TEST_F(Rs256Verifier, AKeySetThatCannotBeReadStopsTheStart) {
    // At the start there are no earlier keys to fall back on, so the same kind of broken file is
    // an error here. The second and third texts are well-formed sets that leave no RSA key to use;
    // in the last, "!!" is not base64url.
    struct Case {
        std::string text, message;
    } cases[] = {
        {"", "not a JSON Web Key Set"},
        {R"({"keys":[]})", "no RSA signing key"},
        {R"({"keys":[{"kty":"EC","kid":"e"}]})", "no RSA signing key"},
        {R"({"keys":[{"kty":"RSA","kid":"bad","n":"!!","e":"AQAB"}]})", "no valid n and e"},
    };
    for (const auto& c : cases) {
        WriteFile(jwks, c.text);
        std::string error;
        EXPECT_FALSE(tangle::server::MakeRs256IdentityVerifier({jwks, {"i"}, "a", 60}, &error));
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << ": " << error;
    }
    std::string error;
    EXPECT_FALSE(tangle::server::MakeRs256IdentityVerifier(
        {temp.path / "missing.json", {"i"}, "a", 60}, &error));
    // The message has to name the file, so that a wrong path can be told from wrong contents.
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;
}

class ProductionSignIn : public servertest::ServerFixture {};

TEST_F(ProductionSignIn, TheSettingsChooseTheVerifierTheServerRuns) {
    RsaTestKey provider("prod-1");
    WriteFile(dir / "jwks.json", JwksOf({&provider}));
    tangle::server::Settings production = settings;
    production.identityVerifier = "production";
    // Shows that the production verifier starts without the development key.
    production.identityKey.clear();
    production.identityJwksFile = dir / "jwks.json";
    production.identityIssuers = {"https://id.example"};
    std::string error;
    // The server from SetUp is still running during this call and goes away only on the
    // assignment, so the new one gets its own database file. NewClient has to come afterwards,
    // since it takes the port from `server`.
    server = tangle::server::Server::Start(production, dir / "production.db", &error);
    ASSERT_TRUE(server) << error;

    auto client = NewClient();
    Json claims = Claims();
    claims["aud"] = settings.webClientId;
    // This server runs on the fixture's clock, not on kNow, so the token's times are taken from
    // there.
    claims["iat"] = now->load();
    claims["exp"] = now->load() + 600;
    auto signIn = [&](const std::string& idToken) {
        return client->Post("/api/v1/auth/google", Json{{"id_token", idToken},
                                                        {"nonce", "n-1"},
                                                        {"display_name", nullptr},
                                                        {"accepted_terms", true}});
    };
    auto accepted = signIn(provider.Sign(claims));
    ASSERT_EQ(accepted.Code(), 0) << accepted.body;
    // The request sends a null display name, so "Ada" can only come from the token's name claim.
    EXPECT_EQ(accepted.Data()["display_name"], "Ada");
    // This token is right for the settings SetUp used, but a production server must turn it away.
    auto development = signIn(MintIdToken("user-42", "n-1"));
    EXPECT_EQ(development.status, 401);
    EXPECT_EQ(development.Code(), 2006);

    tangle::server::Settings broken = production;
    broken.identityJwksFile = dir / "none.json";
    EXPECT_FALSE(tangle::server::Server::Start(broken, dir / "other.db", &error));
    EXPECT_NE(error.find("none.json"), std::string::npos) << error;
    // The key file is still missing, yet the issuers are what is reported: the settings are
    // checked before the file is read.
    broken.identityIssuers.clear();
    EXPECT_FALSE(tangle::server::Server::Start(broken, dir / "other.db", &error));
    EXPECT_EQ(error, "setting \"identity_issuers\" is missing");
}

TEST(Settings, TheProductionVerifierNeedsItsKeySetAndIssuersAndNoIdentityKey) {
    // Left without its closing brace, so that each case can append its own settings and close the
    // object.
    std::string base = R"({"app_id":"a","app_secret":"s","store_key":"k",)"
                       R"("web_client_id":"w","token_lifetime_seconds":600)";
    std::string error;
    auto production = tangle::server::Settings::Parse(
        base + R"(,"identity_verifier":"production","identity_jwks_file":"jwks.json",)"
               R"("identity_issuers":["https://id.example"],"identity_clock_skew_seconds":30})",
        "/etc/tangle", &error);
    ASSERT_TRUE(production) << error;
    // A relative key set path is resolved against the folder given to Parse.
    EXPECT_EQ(production->identityJwksFile, std::filesystem::path("/etc/tangle/jwks.json"));
    EXPECT_EQ(production->identityIssuers, std::vector<std::string>{"https://id.example"});
    EXPECT_EQ(production->identityClockSkewSeconds, 30);
    // The first case adds nothing: with no verifier named, an identity key is demanded. The skew
    // of 3600 is a valid number but above the limit of 600.
    struct Case {
        std::string extra, message;
    } cases[] = {
        {"}", "\"identity_key\" is missing"},
        {R"(,"identity_verifier":"production","identity_issuers":["i"]})",
         "\"identity_jwks_file\" is missing"},
        {R"(,"identity_verifier":"production","identity_jwks_file":"j"})",
         "\"identity_issuers\" is missing"},
        {R"(,"identity_verifier":"production","identity_jwks_file":"j","identity_issuers":"i"})",
         "must be an array of strings"},
        {R"(,"identity_verifier":"production","identity_jwks_file":"j","identity_issuers":["i"],)"
         R"("identity_clock_skew_seconds":3600})",
         "between 0 and 600"},
        {R"(,"identity_verifier":"staging","identity_key":"k"})", "\"development\" or"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(tangle::server::Settings::Parse(base + c.extra, "", &error)) << c.extra;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.extra << ": " << error;
    }
}
