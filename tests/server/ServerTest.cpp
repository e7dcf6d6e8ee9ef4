// Starting and stopping the server: start-up errors, persistence across restarts, the
// settings file the desktop program creates.
#include <fstream>

#include "ServerFixture.h"

using servertest::ServerFixture;
using tangle::server::Settings;

// A test here inherits a running server, its settings and a directory, then mostly calls Start
// directly with one setting, path or address changed. A failed Start gives an empty result and a
// text in error, and the tests check both. The restart test replaces the fixture's server; the
// others leave it running and give their extra servers a different database file. The address
// helpers at the end are checked from tables, without a server.
class Server : public ServerFixture {};

TEST_F(Server, PlayersTokensAndSavesSurviveARestart) {
    auto client = NewClient();
    std::string player = SignIn(*client, "alice");
    ASSERT_EQ(
        client->Post("/api/v1/gamedata/save", nlohmann::json{{"key", "k"}, {"value", "v1"}}).Code(),
        0);
    std::string bearer = client->bearer;
    // With the first server stopped and destroyed, whatever the second one knows can only have
    // come from server.db.
    server->Stop();
    server.reset();

    std::string error;
    server = tangle::server::Server::Start(settings, dir / "server.db", &error);
    ASSERT_TRUE(server) << error;
    auto again = NewClient();
    // The bearer issued before the restart is reused without a new sign-in, so the load passes
    // only if the token itself was stored.
    again->bearer = bearer;
    auto loaded = again->Get("/api/v1/gamedata/load?key=k");
    ASSERT_EQ(loaded.Code(), 0) << loaded.body;
    EXPECT_EQ(loaded.Data()["value"], "v1");
    EXPECT_EQ(SignIn(*again, "alice"), player);
}

TEST_F(Server, StartUpProblemsAreReportedNotServed) {
    std::string error;
    // The fixture's server still holds this port, so a second listener on it has to fail.
    auto taken = "127.0.0.1:" + std::to_string(server->Port());
    EXPECT_FALSE(tangle::server::Server::Start(settings, dir / "other.db", &error, taken));
    EXPECT_NE(error.find("cannot listen on " + taken), std::string::npos) << error;

    EXPECT_FALSE(tangle::server::Server::Start(settings, dir / "other.db", &error, "localhost"));
    EXPECT_NE(error.find("HOST:PORT"), std::string::npos) << error;

    Settings noProducts = settings;
    noProducts.productsFile = dir / "missing.json";
    EXPECT_FALSE(tangle::server::Server::Start(noProducts, dir / "other.db", &error));
    EXPECT_NE(error.find("missing.json"), std::string::npos) << error;

    Settings noSecret = settings;
    noSecret.storeKey.clear();
    EXPECT_FALSE(tangle::server::Server::Start(noSecret, dir / "other.db", &error));
    EXPECT_EQ(error, "setting \"store_key\" is missing");

    // SQLite creates a missing file but not a missing directory.
    EXPECT_FALSE(tangle::server::Server::Start(settings, dir / "no-such-dir" / "x.db", &error));
    EXPECT_NE(error.find("cannot open database"), std::string::npos) << error;
}

TEST_F(Server, DesktopSettingsAreCreatedOnceWithPrivateRandomSecrets) {
    namespace fs = std::filesystem;
    std::string error;
    auto first = Settings::LoadOrCreate(dir / "a" / "server-settings.json", &error);
    ASSERT_TRUE(first) << error;
    auto perms = fs::status(dir / "a" / "server-settings.json").permissions();
    // The mask covers the six group and other bits: mode 0600 leaves nothing, while 0644 would
    // leave 044.
    EXPECT_EQ(perms & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
    EXPECT_EQ(first->appSecret.size(), 64u);
    auto reread = Settings::LoadOrCreate(dir / "a" / "server-settings.json", &error);
    ASSERT_TRUE(reread) << error;
    EXPECT_EQ(reread->appSecret, first->appSecret);
    EXPECT_EQ(reread->storeKey, first->storeKey);
    // A second directory forces a second creation; equal secrets here would mean they are fixed
    // rather than random.
    auto other = Settings::LoadOrCreate(dir / "b" / "server-settings.json", &error);
    ASSERT_TRUE(other) << error;
    EXPECT_NE(other->appSecret, first->appSecret);
    EXPECT_NE(other->identityKey, first->identityKey);
    EXPECT_TRUE(tangle::server::Server::Start(*first, dir / "desktop.db", &error)) << error;
}

// The development verifier's key is in every client: off loopback it needs the operator's
// explicit flag, and then every start says what it means.
TEST_F(Server, TheDevelopmentVerifierServesOffLoopbackOnlyWhenToldAndThenWarns) {
    // Counts over the whole log so far, so the numbers expected below are running totals.
    auto warnings = [&] {
        int n = 0;
        for (const auto& line : LogLines())
            n += line.rfind("WARNING: development identity verifier", 0) == 0;
        return n;
    };
    std::string error;
    // Port 0 lets the system pick a free port, so the refusal can't come from a port in use.
    EXPECT_FALSE(tangle::server::Server::Start(settings, dir / "other.db", &error, "0.0.0.0:0"));
    EXPECT_NE(error.find("serves only on loopback"), std::string::npos) << error;
    EXPECT_EQ(warnings(), 0);

    for (const char* loopback : {"127.0.0.1:0", "127.8.9.10:0"}) {
        error.clear();
        EXPECT_TRUE(tangle::server::Server::Start(settings, dir / "other.db", &error, loopback))
            << loopback << ": " << error;
    }
    EXPECT_EQ(warnings(), 0) << "loopback: as today";

    Settings told = settings;
    told.insecureDevIdentity = true;
    // The server made in one round is destroyed at its end, so the second round is a real new
    // start and the total goes from 1 to 2.
    for (int start = 1; start <= 2; ++start) {
        auto open = tangle::server::Server::Start(told, dir / "other.db", &error, "0.0.0.0:0");
        ASSERT_TRUE(open) << error;
        EXPECT_EQ(warnings(), start) << "one warning on every start";
    }
}

TEST(IsLoopbackHost, OnlyAddressesThatStayOnThisMachine) {
    for (const char* host : {"127.0.0.1", "127.255.0.1", "::1", "[::1]", "localhost"})
        EXPECT_TRUE(tangle::server::IsLoopbackHost(host)) << host;
    for (const char* host : {"0.0.0.0", "::", "10.0.0.1", "192.168.1.2", "example.com", "",
                             "128.0.0.1", "localhost.example.com"})
        EXPECT_FALSE(tangle::server::IsLoopbackHost(host)) << host;
}

TEST(ParseListenAddress, AcceptsHostAndPortOnly) {
    // 65536 is one more than uint16_t holds and would wrap to 0 if it were merely cut down.
    struct Case {
        const char* text;
        bool ok;
        const char* host;
        uint16_t port;
    } cases[] = {
        {"127.0.0.1:0", true, "127.0.0.1", 0},
        {"127.0.0.1:8787", true, "127.0.0.1", 8787},
        {"[::1]:9000", true, "::1", 9000},
        {"localhost", false, "", 0},
        {":80", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:8x", false, "", 0},
    };
    for (const auto& c : cases) {
        std::string host;
        // Starts at 1 so that the case expecting port 0 shows the value was really written.
        uint16_t port = 1;
        EXPECT_EQ(tangle::server::ParseListenAddress(c.text, host, port), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}
