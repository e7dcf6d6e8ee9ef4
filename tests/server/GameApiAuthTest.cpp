// Sign-in with the development identity provider's ID token, and the token it issues.
#include "ServerFixture.h"
#include "server/admin/Printable.h"
#include "server/domain/DisplayName.h"

using servertest::ServerFixture;

// Adds the sign-in request to the server fixture; the tests differ in the ID token, nonce and
// display name they pass.
class GameApiAuth : public ServerFixture {
  protected:
    // The display name is a JSON value and not a string, so a test can pass nullptr to send null.
    // The terms are always accepted here.
    servertest::ApiAnswer Auth(servertest::ApiClient& client, const std::string& idToken,
                               const std::string& nonce, const nlohmann::json& displayName) {
        return client.Post("/api/v1/auth/google", nlohmann::json{{"id_token", idToken},
                                                                 {"nonce", nonce},
                                                                 {"display_name", displayName},
                                                                 {"accepted_terms", true}});
    }
};

// Signs the same subject in twice: the first time makes the player, the second must find it again.
TEST_F(GameApiAuth, FirstSignInCreatesThePlayerAndAnswersTheAuthRecord) {
    auto client = NewClient();
    auto answer = Auth(*client, MintIdToken("sub-1", "n1"), "n1", "Ada");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.Code(), 0);
    // The lists are compared in order, so a key that is added, dropped or moved fails here.
    EXPECT_EQ(servertest::Keys(answer.json), (std::vector<std::string>{"code", "message", "data"}));
    const auto& data = answer.Data();
    EXPECT_EQ(servertest::Keys(data),
              (std::vector<std::string>{"token", "user_id", "display_name", "expires_at",
                                        "expires_in", "is_new_user"}));
    EXPECT_EQ(data["display_name"], "Ada");
    EXPECT_EQ(data["expires_in"], settings.tokenLifetimeSeconds);
    // The expiry comes from the test's clock, which stands still unless a test moves it, so the
    // sum can be compared exactly.
    EXPECT_EQ(data["expires_at"], now->load() + settings.tokenLifetimeSeconds);
    EXPECT_EQ(data["is_new_user"], true);
    EXPECT_GE(data["token"].get<std::string>().size(), 40u);

    // The second sign-in sends null as the display name. The name from the ID token then replaces
    // the "Ada" stored before, while the user id stays the same.
    auto again = Auth(*client, MintIdToken("sub-1", "n2"), "n2", nullptr);
    ASSERT_EQ(again.Code(), 0);
    EXPECT_EQ(again.Data()["is_new_user"], false);
    EXPECT_EQ(again.Data()["user_id"], data["user_id"]);
    EXPECT_EQ(again.Data()["display_name"], "Player sub-1")
        << "without a display name the ID token's name is taken";
    EXPECT_NE(again.Data()["token"], data["token"]);

    // Both tokens work; the answer's token is what the client sends.
    client->bearer = again.Data()["token"];
    // Nothing was ever saved under this key, and the answer is 200 all the same, so the status
    // depends on the token alone.
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").status, 200);
    client->bearer = data["token"];
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").status, 200);
}

// The same fallback for a player who is being created, with no earlier name to replace.
TEST_F(GameApiAuth, DisplayNameFallsBackToTheIdTokenName) {
    auto client = NewClient();
    auto answer = Auth(*client, MintIdToken("sub-2", "n"), "n", nullptr);
    EXPECT_EQ(answer.Data()["display_name"], "Player sub-2");
}

namespace {

// A JSON string of raw bytes (a name that is not UTF-8 goes on the wire as it is).
std::string RawJsonString(const std::string& bytes) {
    std::string out = "\"";
    // The bytes must be unsigned: where char is signed, 0xc0 would be -64, fall into the branch
    // for control characters and be escaped instead of sent raw.
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

} // namespace

TEST_F(GameApiAuth, UnfitDisplayNamesAnswer400AndCreateNoPlayer) {
    auto client = NewClient();
    // One name for each kind of refusal: far too long, one character over the limit, control
    // characters, an invisible direction mark and broken UTF-8. The length 3 is given because the
    // literal would otherwise end at its NUL.
    const std::string names[] = {std::string(200 * 1024, 'n'), std::string(65, 'x'),
                                 std::string("a\0b", 3),       "esc\x1b[31m",
                                 "abc\xe2\x80\xaexyz",         "bad\xc0\xaf"};
    for (const auto& name : names) {
        // The body is put together by hand because the JSON library throws when it has to write a
        // string that is not valid UTF-8.
        auto answer = client->Post("/api/v1/auth/google",
                                   R"({"id_token":")" + MintIdToken("unfit", "n") +
                                       R"(","nonce":"n","display_name":)" + RawJsonString(name) +
                                       R"(,"accepted_terms":true})");
        EXPECT_EQ(answer.status, 400) << name.size();
        EXPECT_EQ(answer.Code(), 1001) << name.size();
    }
    // No player was created: the next sign-in of that subject is a new user.
    auto fine = Auth(*client, MintIdToken("unfit", "n"), "n", std::string(64, 'y'));
    EXPECT_EQ(fine.Code(), 0) << fine.body;
    EXPECT_EQ(fine.Data()["is_new_user"], true);
}

// Each token but the last is sound except for one thing, so every check on it has to refuse by
// itself.
TEST_F(GameApiAuth, RejectedIdTokensAnswer401AndCreateNoPlayer) {
    auto client = NewClient();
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
        // A prefix test: the text after the colon may differ from case to case.
        EXPECT_EQ(answer.Message().rfind("id token rejected: ", 0), 0u) << answer.Message();
    }
    // A request without an ID token is malformed, not unauthorized, hence 400 and not 401.
    auto missing = client->Post("/api/v1/auth/google", nlohmann::json{{"nonce", "n"}});
    EXPECT_EQ(missing.status, 400);
    // No player was created: the next sign-in of that subject is a new user.
    EXPECT_EQ(Auth(*client, MintIdToken("sub-x", "n"), "n", "X").Data()["is_new_user"], true);
}

// Signs in for real and then searches the whole log for the ID token, the issued token and the app
// secret.
TEST_F(GameApiAuth, TokensAppearInTheLogOnlyMasked) {
    auto client = NewClient();
    std::string idToken = MintIdToken("sub-3", "n");
    auto answer = Auth(*client, idToken, "n", "X");
    std::string token = answer.Data()["token"];
    bool mentioned = false;
    for (const auto& line : LogLines()) {
        EXPECT_EQ(line.find(token), std::string::npos) << line;
        EXPECT_EQ(line.find(idToken), std::string::npos) << line;
        EXPECT_EQ(line.find(settings.appSecret), std::string::npos) << line;
        // The masked form is the first 16 characters and three dots. The token has at least 40, so
        // most of it stays hidden.
        if (line.find(token.substr(0, 16) + "...") != std::string::npos) mentioned = true;
    }
    // Without this the test would also pass if the log said nothing of the token at all.
    EXPECT_TRUE(mentioned);
}

// Tests the rule directly, without a server; the sign-in tests above show that the API applies it.
TEST(DisplayName, ShortPrintableUtf8PassesAndEverythingElseIsRefused) {
    // The limit is 64 characters, not bytes: 64 times "é" makes 128 bytes and passes, while 65
    // times "a" is refused at 65 bytes. An empty name passes as well.
    struct Case {
        std::string name;
        bool ok;
    } cases[] = {
        {"", true},
        {"Ada Lovelace", true},
        {"Zoë 李雷 😀", true},
        {std::string(64, 'a'), true},
        {std::string(65, 'a'), false},
        {[] {
             std::string s;
             for (int i = 0; i < 64; ++i)
                 s += "é"; // 64 characters, 128 bytes
             return s;
         }(),
         true},
        {std::string(200 * 1024, 'n'), false},
        {std::string("a\0b", 3), false},
        {"a\x1b[31mred", false},
        {"tab\there", false},
        {"del\x7f", false},
        {"c1\xc2\x9b", false},
        {"abc\xe2\x80\xaexyz", false}, // right-to-left override
        {"\xe2\x81\xa6iso\xe2\x81\xa9", false},
        {"mark\xe2\x80\x8f", false},
        {"bad\xff", false},
        {"overlong\xc0\xaf", false},
        {"surrogate\xed\xa0\x80", false},
        {"cut\xe2\x80", false},
    };
    // DisplayNameProblem gives something that tests as false when the name is fine, hence the
    // negation. Printable is used for the failure message because several names hold control
    // characters or broken UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(!tangle::server::DisplayNameProblem(c.name), c.ok)
            << tangle::server::Printable(c.name);
}
