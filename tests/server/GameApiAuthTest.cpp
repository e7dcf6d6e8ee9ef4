// Sign-in with the development identity provider's ID token, and the token it issues.
#include "ServerFixture.h"

using servertest::ServerFixture;

// Adds the sign-in call to the shared server fixture, which supplies the running server, its
// settings, an adjustable clock and the captured log.
class GameApiAuth : public ServerFixture {
  protected:
    // The display name is JSON rather than a string so that a test can send null. The nonce
    // travels beside the ID token and has to match the one the token was minted with.
    servertest::ApiAnswer Auth(servertest::ApiClient& client, const std::string& idToken,
                               const std::string& nonce, const nlohmann::json& displayName) {
        return client.Post("/api/v1/auth/google", nlohmann::json{{"id_token", idToken},
                                                                 {"nonce", nonce},
                                                                 {"display_name", displayName},
                                                                 {"accepted_terms", true}});
    }
};

TEST_F(GameApiAuth, FirstSignInCreatesThePlayerAndAnswersTheAuthRecord) {
    auto client = NewClient();
    auto answer = Auth(*client, MintIdToken("sub-1", "n1"), "n1", "Ada");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Code(), 0);
    // Vectors compare element by element, so this fixes the order of the fields as well as their
    // names.
    EXPECT_EQ(servertest::Keys(answer.json), (std::vector<std::string>{"code", "message", "data"}));
    const auto& data = answer.Data();
    EXPECT_EQ(servertest::Keys(data),
              (std::vector<std::string>{"token", "user_id", "display_name", "expires_at",
                                        "expires_in", "is_new_user"}));
    EXPECT_EQ(data["display_name"], "Ada");
    EXPECT_EQ(data["expires_in"], settings.tokenLifetimeSeconds);
    // The expiry is counted from the fixture's clock, which does not move by itself here, so an
    // exact comparison works where real time would need a tolerance.
    EXPECT_EQ(data["expires_at"], now->load() + settings.tokenLifetimeSeconds);
    EXPECT_EQ(data["is_new_user"], true);
    EXPECT_GE(data["token"].get<std::string>().size(), 40u);

    // The same subject with a fresh nonce finds the existing player: the user id stays and the
    // token is new. The null name replaces "Ada" with the name in the ID token instead of keeping
    // the stored one.
    auto again = Auth(*client, MintIdToken("sub-1", "n2"), "n2", nullptr);
    ASSERT_EQ(again.Code(), 0);
    EXPECT_EQ(again.Data()["is_new_user"], false);
    EXPECT_EQ(again.Data()["user_id"], data["user_id"]);
    EXPECT_EQ(again.Data()["display_name"], "Player sub-1")
        << "without a display name the ID token's name is taken";
    EXPECT_NE(again.Data()["token"], data["token"]);

    // Both tokens work; the answer's token is what the client sends.
    client->bearer = again.Data()["token"];
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").status, 200);
    // Going back to the first token shows that a second sign-in does not end the earlier session.
    client->bearer = data["token"];
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").status, 200);
}

// Here the name is absent on the very first sign-in, so the fallback is tested when a player is
// created and not only when one is updated.
TEST_F(GameApiAuth, DisplayNameFallsBackToTheIdTokenName) {
    auto client = NewClient();
    auto answer = Auth(*client, MintIdToken("sub-2", "n"), "n", nullptr);
    EXPECT_EQ(answer.Data()["display_name"], "Player sub-2");
}

TEST_F(GameApiAuth, RejectedIdTokensAnswer401AndCreateNoPlayer) {
    auto client = NewClient();
    // One thing is wrong per case. A lifetime of -1 mints a token that has already expired, and
    // the nonce case uses a good token with another attempt's nonce. The shared subject "sub-x"
    // lets the last check cover them together.
    struct Case {
        const char* name;
        std::string idToken;
        std::string nonce;
    } cases[] = {
        {"wrong key", MintIdToken("sub-x", "n", 600, "other-key"), "n"},
        {"wrong audience", MintIdToken("sub-x", "n", 600, "", "other-client"), "n"},
        {"expired", MintIdToken("sub-x", "n", -1), "n"},
        {"nonce of another attempt", MintIdToken("sub-x", "n"), "other"},
        {"garbage", "not-a-token", "n"},
    };
    for (const auto& c : cases) {
        auto answer = Auth(*client, c.idToken, c.nonce, "X");
        EXPECT_EQ(answer.status, 401) << c.name;
        EXPECT_EQ(answer.Code(), 2006) << c.name;
        // rfind with position 0 matches only at the start, so this is a prefix test. The reason
        // after the prefix may differ from case to case.
        EXPECT_EQ(answer.Message().rfind("id token rejected: ", 0), 0u) << answer.Message();
    }
    // A body without an ID token is a malformed request and gets 400; 401 is kept for a token that
    // was examined and turned down.
    auto missing = client->Post("/api/v1/auth/google", nlohmann::json{{"nonce", "n"}});
    EXPECT_EQ(missing.status, 400);
    // No player was created: the next sign-in of that subject is a new user.
    EXPECT_EQ(Auth(*client, MintIdToken("sub-x", "n"), "n", "X").Data()["is_new_user"], true);
}

TEST_F(GameApiAuth, TokensAppearInTheLogOnlyMasked) {
    auto client = NewClient();
    std::string idToken = MintIdToken("sub-3", "n");
    auto answer = Auth(*client, idToken, "n", "X");
    std::string token = answer.Data()["token"];
    // Without this flag the test would also pass if the log were empty or never mentioned the
    // token, and the absence checks below would prove nothing.
    bool mentioned = false;
    for (const auto& line : LogLines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(idToken), std::string::npos) << line;
        EXPECT_EQ(line.find(settings.appSecret), std::string::npos) << line;
        // The masked form is the first 16 characters followed by "...". Tokens have at least 40
        // characters, so the log line stays recognisable without holding a usable token.
        if (line.find(token.substr(0, 16) + "...") != std::string::npos) mentioned = true;
    }
    EXPECT_TRUE(mentioned);
}
