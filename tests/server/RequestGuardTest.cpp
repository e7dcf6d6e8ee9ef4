// The checks in front of every endpoint, over real HTTP: app id, timestamp window,
// signature, bearer token.
#include <wire/RequestSigner.h>

#include "ServerFixture.h"

using servertest::ServerFixture;

class RequestGuard : public ServerFixture {};

// Each row has its own fault while the rest of its headers stay right where they can. A stale
// timestamp, for example, carries a signature that is correct for that stale time, so the window
// check has to refuse it. The status is 401 throughout, and the code tells the failures apart:
// 2001 for the app id, 2002 for the timestamp, 2003 for the signature.
TEST_F(RequestGuard, SignatureAndTimestampFailuresAnswer401WithAnErrorEnvelope) {
    auto client = NewClient();
    // The fixture's clock stands still until a test moves it, so one reading serves the whole
    // table and t - 301 is exactly one second outside the window when the server judges it.
    int64_t t = now->load();
    auto sign = [&](const std::string& app, int64_t ts, const std::string& secret) {
        return Bus::RequestSigner::BuildSign(app, std::to_string(ts), secret);
    };
    struct Case {
        const char* name;
        std::map<std::string, std::string> headers;
        int code;
    } cases[] = {
        {"unknown app",
         {{"X-App-Id", "other-app"},
          {"X-Timestamp", std::to_string(t)},
          {"X-Sign", sign("other-app", t, settings.appSecret)}},
         2001},
        {"missing app", {{"X-Timestamp", std::to_string(t)}, {"X-Sign", "x"}}, 2001},
        {"wrong secret",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", std::to_string(t)},
          {"X-Sign", sign(settings.appId, t, "guessed")}},
         2003},
        {"upper-case hex",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", std::to_string(t)},
          {"X-Sign",
           [&] {
               // This is the right signature with its letters a to f raised and its digits
               // unchanged. The 2003 it earns shows that the hex is compared case-sensitively.
               std::string s = sign(settings.appId, t, settings.appSecret);
               for (auto& c : s)
                   c = static_cast<char>(std::toupper(c));
               return s;
           }()}},
         2003},
        {"missing sign", {{"X-App-Id", settings.appId}, {"X-Timestamp", std::to_string(t)}}, 2003},
        {"stale",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", std::to_string(t - 301)},
          {"X-Sign", sign(settings.appId, t - 301, settings.appSecret)}},
         2002},
        {"future",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", std::to_string(t + 301)},
          {"X-Sign", sign(settings.appId, t + 301, settings.appSecret)}},
         2002},
        {"not a number",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", "12abc"},
          {"X-Sign", Bus::RequestSigner::BuildSign(settings.appId, "12abc", settings.appSecret)}},
         2002},
        {"signed for another timestamp",
         {{"X-App-Id", settings.appId},
          {"X-Timestamp", std::to_string(t)},
          {"X-Sign", sign(settings.appId, t - 1, settings.appSecret)}},
         2003},
    };
    for (const auto& c : cases) {
        auto answer = client->Raw("GET", "/api/v1/legal/login-bundle", "", c.headers);
        EXPECT_EQ(answer.status, 401) << c.name;
        EXPECT_EQ(answer.Code(), c.code) << c.name << ": " << answer.body;
        EXPECT_FALSE(answer.Message().empty()) << c.name;
        EXPECT_TRUE(answer.json.contains("data")) << c.name;
    }
}

TEST_F(RequestGuard, TimestampsAtTheEdgeOfTheWindowAreAccepted) {
    auto client = NewClient();
    int64_t t = now->load();
    // Both ends belong to the window: 300 seconds either way passes here, while the table above
    // has 301 refused as stale and as future.
    for (int64_t offset : {-300, 0, 300}) {
        // Moving the signing clock shifts the timestamp and the signature together, so the request
        // stays correctly signed and just its age changes. The server's own clock does not move.
        client->signing.clock = [=] { return t + offset; };
        EXPECT_EQ(client->Get("/api/v1/legal/login-bundle").status, 200) << offset;
    }
}

TEST_F(RequestGuard, BearerTokenMissingForgedOrExpiredAnswers401) {
    auto client = NewClient();
    auto save = [&] {
        return client->Post("/api/v1/gamedata/save", nlohmann::json{{"key", "k"}, {"value", "v"}});
    };
    auto missing = save();
    EXPECT_EQ(missing.status, 401);
    EXPECT_EQ(missing.Code(), 2004);

    // SignIn stores the new token in client->bearer. The lambda holds the client by reference, so
    // the next save() goes out with that token.
    SignIn(*client, "alice");
    std::string real = client->bearer;
    ASSERT_EQ(save().status, 200);

    // One extra and one missing final character rule out a prefix match in either direction: the
    // whole token has to be equal. The code is 2005 here, against 2004 when no token was sent.
    for (std::string forged :
         {std::string("tgl_forged"), real + "x", real.substr(0, real.size() - 1)}) {
        client->bearer = forged;
        auto answer = save();
        EXPECT_EQ(answer.status, 401) << forged;
        EXPECT_EQ(answer.Code(), 2005);
    }
    // The scheme is required: the bare token is not accepted as a header.
    auto bare = client->SignedHeaders();
    bare["Authorization"] = real;
    bare["Content-Type"] = "application/json";
    EXPECT_EQ(
        client->Raw("POST", "/api/v1/gamedata/save", R"({"key":"k","value":"v"})", bare).status,
        401);

    client->bearer = real;
    // The clock has not moved since SignIn, so the token's age is now 3599 of its 3600 seconds and
    // it still passes. One more second makes the age equal to the lifetime, which already counts
    // as expired. The client signs by the same clock, so these jumps do not trip the timestamp
    // window.
    now->fetch_add(settings.tokenLifetimeSeconds - 1);
    EXPECT_EQ(save().status, 200) << "valid until its last second";
    now->fetch_add(1);
    auto expired = save();
    EXPECT_EQ(expired.status, 401);
    EXPECT_EQ(expired.Code(), 2005);
}

TEST_F(RequestGuard, UnknownPathsAndWrongMethodsAreClearErrors) {
    auto client = NewClient();
    auto unknown = client->Get("/api/v1/nothing");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.Code(), 1004);
    // This path exists for another method, so the answer is 405 with 1005 rather than the 404 with
    // 1004 of a path that no route has.
    auto wrongMethod = client->Get("/api/v1/redeem");
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(wrongMethod.Code(), 1005);
}
