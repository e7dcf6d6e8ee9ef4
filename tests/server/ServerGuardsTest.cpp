// What the server promises about itself: every endpoint that acts for a player needs the
// bearer token, the health probe answers without secrets, its files are private, its settings
// are range-checked, and a flood of refused requests does not flood the log.
#include <sys/stat.h>

#include <set>

#include "PostgresCluster.h"
#include "ServerFixture.h"
#include "server/api/Routes.h"
#include "server/http/RefusalLog.h"
#include "server/http/ServerLog.h"

using servertest::ServerFixture;
using tangle::server::Access;
using tangle::server::ApiRoutes;

class ServerGuards : public ServerFixture {};

TEST_F(ServerGuards, EveryPlayerEndpointNeedsTheBearerTokenAndOnlyThreeAreWithout) {
    // The signature covers neither path nor body and can be replayed within its window, so the
    // bearer token is what stands between a player's data and anyone holding the app secret.
    auto owner = NewClient();
    SignIn(*owner, "alice");
    // A copy is needed because the later SignIn overwrites owner->bearer.
    const std::string valid = owner->bearer;
    auto expiring = NewClient();
    SignIn(*expiring, "bob");
    const std::string expired = expiring->bearer;
    // The code depends on how far the header gets: 2004 when it holds no bearer token at all,
    // which includes another scheme, and 2005 when there is a token but it is forged, altered or
    // expired.
    struct BadToken {
        const char* what;
        std::string authorization; // "" sends no Authorization header
        int code;
    } bad[] = {
        {"no token", "", 2004},
        {"another scheme", "Basic " + valid, 2004},
        {"a forged token", "Bearer tgl_" + std::string(43, 'A'), 2005},
        {"the token with a byte changed", "Bearer " + valid.substr(0, valid.size() - 1) + "#",
         2005},
        {"an expired token", "Bearer " + expired, 2005},
    };
    // bob's token expires; alice signs in again so that hers is fresh.
    *now += settings.tokenLifetimeSeconds + 1;
    // The jump in time ended alice's first token along with bob's. The new one in owner->bearer is
    // what the accepted request at the end of the loop uses.
    SignIn(*owner, "alice");
    // A new client for each request has not signed in, so the Authorization header is exactly the
    // one passed in. Its signature is made at the present clock, after the jump, and stays inside
    // the timestamp window.
    auto request = [&](const tangle::server::Route& route, const std::string& authorization) {
        auto client = NewClient();
        auto headers = client->SignedHeaders();
        if (!authorization.empty()) headers["Authorization"] = authorization;
        bool get = std::string(route.method) == "GET";
        // One query and one body carry the fields of several endpoints at once, so the same helper
        // fits each route and none needs a special case.
        std::string target = std::string(route.path) + (get ? "?key=k&order_no=o" : "");
        std::string body =
            get ? "" : R"({"key":"k","value":"v","code":"c","product_id":"coins_pack_1"})";
        if (!get) headers["Content-Type"] = "application/json";
        return client->Raw(route.method, target, body, headers);
    };
    std::set<std::string> withoutPlayer;
    // The loop walks the server's own route table, so a new player endpoint is covered without a
    // change here.
    for (const auto& route : ApiRoutes()) {
        SCOPED_TRACE(route.path);
        if (route.access != Access::Player) {
            withoutPlayer.insert(route.path);
            continue;
        }
        // Signed requests with a body the endpoint would accept, but no valid token.
        for (const auto& token : bad) {
            SCOPED_TRACE(token.what);
            auto answer = request(route, token.authorization);
            EXPECT_EQ(answer.status, 401) << answer.body;
            EXPECT_EQ(answer.Code(), token.code) << answer.body;
        }
        // The same request with the player's token passes the check.
        auto answer = request(route, "Bearer " + owner->bearer);
        // The endpoint may still refuse made-up values such as the code "c" or the order "o". What
        // counts is that the answer is no longer about the token.
        EXPECT_NE(answer.status, 401) << answer.body;
    }
    // Adding an endpoint that needs no player is a decision this list records.
    EXPECT_EQ(withoutPlayer, (std::set<std::string>{"/health", "/api/v1/auth/google",
                                                    "/api/v1/legal/login-bundle"}));
}

TEST_F(ServerGuards, HealthAnswersUnsignedAndTellsOnlyWhetherTheStoreAnswers) {
    servertest::ApiClient bare(server->Port()); // no app id, no signature, no token
    auto health = bare.Raw("GET", "/health", "", {});
    ASSERT_EQ(health.status, 200) << health.body;
    EXPECT_EQ(health.Code(), 0);
    // The whole object is compared, so a field added to the health answer fails the test until
    // someone decides that it may be public.
    EXPECT_EQ(health.Data(), (nlohmann::ordered_json{{"status", "ok"}, {"store", "answering"}}));
    for (const std::string& secret : {settings.appSecret, settings.identityKey, settings.storeKey,
                                      settings.appId, dir.string()}) {
        EXPECT_EQ(health.body.find(secret), std::string::npos) << secret;
    }
    // The method is refused with 405 and not 401, even though the request has no signature.
    EXPECT_EQ(bare.Raw("POST", "/health", "", {}).status, 405);
}

TEST_F(ServerGuards, TheDatabaseAndItsLogFilesAreReadableByTheOwnerOnly) {
    auto client = NewClient();
    SignIn(*client, "alice"); // a write, so that the write-ahead log exists
    // SQLite keeps recent writes in the -wal file and its index in -shm, so player data can be in
    // more than the main file. It normally removes both when the last connection closes, so they
    // are checked while the server is running.
    for (const char* name : {"server.db", "server.db-wal", "server.db-shm"}) {
        struct stat info {};
        ASSERT_EQ(stat((dir / name).c_str(), &info), 0) << name;
        // The mask drops the file type bits and leaves the permissions. 0600 is read and write for
        // the owner and nothing for the group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(ServerGuards, AFloodOfRefusalsBecomesAFewLinesAndOneSummary) {
    auto client = NewClient();
    // This changes the secret of one client. The server keeps its own, so each request fails at
    // the signature.
    client->signing.appSecret = "wrong";
    auto refusedLines = [&] {
        size_t n = 0;
        // rfind with position 0 matches at the start of the line only, and the comparison adds 1
        // or 0 to the count. The summary starts with "refused 480", so it would not be counted.
        for (const auto& line : LogLines())
            n += line.rfind("refused /api/v1/legal/login-bundle", 0) == 0;
        return n;
    };
    // The clock does not move during the loop, so all 500 refusals fall in one window. 20 of them
    // are written and 480 are held back for the summary.
    for (int i = 0; i < 500; ++i)
        ASSERT_EQ(client->Get("/api/v1/legal/login-bundle").status, 401);
    EXPECT_EQ(refusedLines(), size_t(tangle::server::RefusalLog::DefaultLinesPerWindow));
    // This brings the clock to the end of the window. The next request triggers the summary
    // although it is accepted itself, and with the right secret it adds no refusal line after it,
    // so the summary is the last line.
    now->fetch_add(tangle::server::RefusalLog::DefaultWindowSeconds);
    client->signing.appSecret = settings.appSecret;
    ASSERT_EQ(client->Get("/api/v1/legal/login-bundle").status, 200);
    auto lines = LogLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("refused 480 more requests"), std::string::npos) << lines.back();
    EXPECT_NE(lines.back().find("480 refused /api/v1/legal/login-bundle: X-Sign does not match"),
              std::string::npos)
        << lines.back();
}

TEST(RefusalLog, CountsByKindAndSummarisesWhenTheWindowEnds) {
    int64_t now = 1000;
    std::vector<std::string> lines;
    tangle::server::SetLogSink([&](const std::string& line) { lines.push_back(line); });
    {
        // The log gets its own clock, a window of 10 seconds and 2 lines per window. The inner
        // block destroys it while the sink and the vector behind it are still there.
        tangle::server::RefusalLog log([&] { return now; }, 10, 2);
        for (int i = 0; i < 8; ++i)
            log.Refused(i % 4 ? "kind a" : "kind b", "line " + std::to_string(i));
        EXPECT_EQ(lines, (std::vector<std::string>{"line 0", "line 1"}));
        // The window began at 1000 and lasts 10 seconds. At 1009 Flush still has nothing to write,
        // and at 1010 the window is over.
        now += 9;
        log.Flush();
        EXPECT_EQ(lines.size(), 2u) << "the window has not ended";
        now += 1;
        // A refusal after the window's end first writes the summary of the old window and then its
        // own line, so the log stays in order of time.
        log.Refused("kind a", "line 8");
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], "refused 6 more requests since 1000 without a line each (2 lines per "
                            "10 s): 5 kind a, 1 kind b");
        EXPECT_EQ(lines[3], "line 8") << "a new window writes lines again";
        log.Flush();
        log.FlushNow();
        EXPECT_EQ(lines.size(), 4u) << "nothing suppressed, nothing to say";
    }
    // The sink refers to the local vector, so it has to be removed before the vector goes out of
    // scope.
    tangle::server::SetLogSink(nullptr);
}

// The values are read at full width before the range check. 4294967300 is 2^32 + 4, so cut to 32
// bits it would become 4 threads and pass. The message repeats the number as it was written, which
// shows that nothing was cut off on the way.
TEST(ServerSettings, NumbersOutsideTheirRangesAreRefusedWithTheRange) {
    std::string base = R"({"app_id":"a","app_secret":"s","identity_key":"i","store_key":"k",)"
                       R"("web_client_id":"w","token_lifetime_seconds":600)";
    struct Case {
        std::string extra, message;
    } cases[] = {
        {R"("timestamp_window_seconds":9223372036854775807)",
         "\"timestamp_window_seconds\" must be positive and at most 86400, not "
         "9223372036854775807"},
        {R"("timestamp_window_seconds":-5)", "\"timestamp_window_seconds\" must be positive"},
        {R"("threads":100000)", "\"threads\" must be positive and at most 256, not 100000"},
        {R"("threads":4294967300)", "\"threads\" must be positive and at most 256, not 4294967300"},
        {R"("threads":0)", "\"threads\" must be positive"},
        {R"("token_lifetime_seconds":4294967296)", "\"token_lifetime_seconds\" must be positive"},
    };
    for (const auto& c : cases) {
        std::string error;
        std::string text = base + "," + c.extra + "}";
        // A later key wins in the parser, so the extra one replaces the base's.
        EXPECT_FALSE(tangle::server::Settings::Parse(text, "", &error)) << text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string error;
    // The upper limits themselves are allowed: 86400 seconds and 256 threads are accepted.
    auto widest = tangle::server::Settings::Parse(
        base + R"(,"timestamp_window_seconds":86400,"threads":256})", "", &error);
    ASSERT_TRUE(widest) << error;
    EXPECT_EQ(widest->threads, 256);
}

// The test needs a database it can stop under a running server, so it starts its own PostgreSQL
// cluster and a server on it instead of using the fixture. Where no cluster can be started, the
// test is skipped with the reason.
TEST(ServerHealth, SaysWhenTheDatabaseStopsAnsweringAndWhenItIsBack) {
    std::string why;
    auto cluster = servertest::PostgresCluster::Start(&why);
    if (!cluster) GTEST_SKIP() << why;
    tangle::server::Settings settings;
    settings.appId = "health-app";
    settings.appSecret = "health-secret";
    settings.identityKey = "health-identity";
    settings.storeKey = "health-store";
    settings.webClientId = "health-client";
    // The server is declared after the cluster and so is destroyed before it, while its database
    // is still there.
    auto server = tangle::server::Server::Start(
        settings,
        tangle::server::DatabaseLocation::Postgres(cluster->Url(cluster->CreateDatabase())), &why);
    ASSERT_TRUE(server) << why;
    servertest::ApiClient probe(server->Port());
    EXPECT_EQ(probe.Raw("GET", "/health", "", {}).status, 200);
    ASSERT_TRUE(cluster->Stop(&why)) << why;
    // The server itself keeps answering while the database is down. It reports 503 with a fixed
    // message that gives no connection details.
    auto down = probe.Raw("GET", "/health", "", {});
    EXPECT_EQ(down.status, 503) << down.body;
    EXPECT_EQ(down.Code(), 1503);
    EXPECT_EQ(down.Message(), "the database does not answer");
    // The same server object is probed again after the restart, so the 200 means that it found its
    // way back to the database without being started anew.
    ASSERT_TRUE(cluster->Restart(&why)) << why;
    EXPECT_EQ(probe.Raw("GET", "/health", "", {}).status, 200) << "the server reconnects by itself";
}
