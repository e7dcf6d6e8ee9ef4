// Cloud saves per player and key, and gift code redemption (once per player, atomically).
#include <thread>

#include "ServerFixture.h"
#include "server/admin/AdminCommands.h"
#include "server/store/SqliteStore.h"

using servertest::ApiClient;
using servertest::Escape;
using servertest::Keys;
using servertest::ServerFixture;
using Json = nlohmann::json;

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class GameApiGameData : public ServerFixture {};

TEST_F(GameApiGameData, SaveThenLoadRoundTripsPerPlayerAndKey) {
    auto alice = NewClient();
    auto bob = NewClient();
    SignIn(*alice, "alice");
    SignIn(*bob, "bob");
    // Any key but the game's snapshot key keeps what it is given.
    std::string key = "com.tangle.game.notes";
    // Quotes, backslashes and a non-ASCII letter in the value: it travels as a string inside the
    // JSON request, is escaped a second time there, and must come back byte for byte.
    std::string snapshot = R"({"coins":120,"level":7,"name":"Zoë \"quoted\""})";
    auto saved = alice->Post("/api/v1/gamedata/save", Json{{"key", key}, {"value", snapshot}});
    ASSERT_EQ(saved.Code(), 0) << saved.body;

    auto loaded = alice->Get("/api/v1/gamedata/load?key=" + Escape(key));
    ASSERT_EQ(loaded.Code(), 0) << loaded.body;
    // The vectors are compared in order, so this fixes the order of the members in the answer as
    // well as their names.
    EXPECT_EQ(Keys(loaded.Data()), (std::vector<std::string>{"value", "updated_at"}));
    EXPECT_EQ(loaded.Data()["value"], snapshot);
    EXPECT_FALSE(loaded.Data()["updated_at"].get<std::string>().empty());

    // A key with no save is not an error: the answer still has its data, with a null value. Bob
    // asks for the very key alice has just filled.
    auto other = bob->Get("/api/v1/gamedata/load?key=" + Escape(key));
    EXPECT_TRUE(other.Data()["value"].is_null()) << "another player's save is not visible";

    // A second save under the same key replaces the first; the load has to give the newer value.
    alice->Post("/api/v1/gamedata/save", Json{{"key", key}, {"value", "second"}});
    EXPECT_EQ(alice->Get("/api/v1/gamedata/load?key=" + Escape(key)).Data()["value"], "second");

    // Sent without escaping, the ampersand would end the key parameter and start another one named
    // x. The slash, the space and the non-ASCII letters test the same round trip.
    std::string oddKey = "key with spaces/ünïcode&x=1";
    alice->Post("/api/v1/gamedata/save", Json{{"key", oddKey}, {"value", "odd"}});
    EXPECT_EQ(alice->Get("/api/v1/gamedata/load?key=" + Escape(oddKey)).Data()["value"], "odd");
    // The save under the odd key must not have touched the first one.
    EXPECT_EQ(alice->Get("/api/v1/gamedata/load?key=" + Escape(key)).Data()["value"], "second");
}

TEST_F(GameApiGameData, SavesAnsweredFromConcurrentPlayersSurviveARestart) {
    // Saves from several connections at once share transactions; each one answered must be
    // on disk when the server starts again.
    constexpr int kPlayers = 12, kSaves = 25;
    std::vector<std::unique_ptr<ApiClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        // The players sign in one after another here, so the threads below do nothing but save.
        players.push_back(NewClient());
        SignIn(*players.back(), "saver-" + std::to_string(i));
    }
    // Sized before the threads start, and thread i writes only element i, so no lock is needed.
    // The main thread reads it after the joins.
    std::vector<std::string> answered(kPlayers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        // The index is captured by value because the loop goes on changing it. The rest is
        // captured by reference and outlives the threads, which are joined in this function.
        threads.emplace_back([&, i] {
            for (int n = 0; n < kSaves; ++n) {
                std::string value = "save " + std::to_string(n) + " of " + std::to_string(i);
                auto saved = players[i]->Post("/api/v1/gamedata/save",
                                              Json{{"key", "progress"}, {"value", value}});
                // Notes only what the server confirmed. One player's saves follow each other on
                // one thread, so the last value noted is also the newest one confirmed.
                if (saved.status == 200 && saved.Code() == 0) answered[i] = value;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    // The first server is stopped and destroyed before another one opens the same file, so the
    // loads below read what reached the disk and not what the old server held in memory.
    server->Stop();
    server.reset();
    std::string error;
    server = tangle::server::Server::Start(settings, dir / "server.db", &error);
    ASSERT_TRUE(server) << error;
    for (int i = 0; i < kPlayers; ++i) {
        SCOPED_TRACE(i);
        // With 25 saves the last is number 24, so player 3 must have "save 24 of 3". This catches
        // a failed last save, which the comparison with the loaded value alone would let pass.
        EXPECT_EQ(answered[i], "save " + std::to_string(kSaves - 1) + " of " + std::to_string(i));
        auto client = NewClient();
        // The bearer token dates from before the restart, so the sign-in has to outlive it too. No
        // player signs in again here.
        client->bearer = players[i]->bearer;
        auto loaded = client->Get("/api/v1/gamedata/load?key=progress");
        ASSERT_EQ(loaded.Code(), 0) << loaded.body;
        EXPECT_EQ(loaded.Data()["value"], answered[i]);
    }
}

TEST_F(GameApiGameData, ValuesUpTo64KiBAreKeptAndLargerOnesRefused) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // Exactly 65536 bytes, the largest value accepted. The next save adds one byte and has to fail
    // with 413.
    std::string limit(64 * 1024, 'a');
    EXPECT_EQ(client->Post("/api/v1/gamedata/save", Json{{"key", "k"}, {"value", limit}}).Code(),
              0);
    auto tooBig = client->Post("/api/v1/gamedata/save", Json{{"key", "k"}, {"value", limit + "b"}});
    EXPECT_EQ(tooBig.status, 413);
    EXPECT_EQ(tooBig.Code(), 1013);
    EXPECT_NE(tooBig.Message().find("65536"), std::string::npos) << tooBig.Message();
    // The oversized save used the same key, so finding the old value shows that it was refused
    // before anything was overwritten.
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").Data()["value"], limit)
        << "the refused value changed nothing";
    EXPECT_EQ(client->Get("/api/v1/gamedata/load").status, 400) << "a key is required";
}

TEST_F(GameApiGameData, ANulInAKeyOrValueIsA400AndOverwritesNothing) {
    auto client = NewClient();
    SignIn(*client, "alice");
    ASSERT_EQ(client->Post("/api/v1/gamedata/save", Json{{"key", "k"}, {"value", "kept"}}).Code(),
              0);
    // The length is given because a string made from the literal alone would end at the NUL and be
    // empty.
    const std::string nul("\0", 1);
    // Cut off at the NUL, the first body would save "other" under k and the second would save "a"
    // there. The check for "kept" further down catches either one.
    for (const Json& body : {Json{{"key", "k" + nul + "x"}, {"value", "other"}},
                             Json{{"key", "k"}, {"value", "a" + nul + "b"}}}) {
        auto refused = client->Post("/api/v1/gamedata/save", body);
        EXPECT_EQ(refused.status, 400) << body.dump();
        EXPECT_EQ(refused.Code(), 1001);
    }
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k%00x").status, 400);
    EXPECT_EQ(client->Get("/api/v1/gamedata/load?key=k").Data()["value"], "kept");
    // Cut off at the NUL, this subject would be alice, who already has an account. The nonce
    // matches the one in the token, so it is not what the request fails on.
    auto other = NewClient();
    auto signIn =
        other->Post("/api/v1/auth/google", Json{{"id_token", MintIdToken("alice" + nul + "x", "n")},
                                                {"nonce", "n"},
                                                {"accepted_terms", true}});
    EXPECT_EQ(signIn.status, 400) << "a subject with a NUL is nobody's";
}

class GameApiRedeem : public ServerFixture {
  protected:
    // Adds a code by running the admin command on a second store over the running server's file.
    // It returns void because the ASSERT macros need that; they leave only this method, so the
    // calling test goes on after a failure here.
    void AddCode(const std::vector<std::string>& args) {
        std::string error;
        auto store = tangle::server::SqliteStore::Open(dir / "server.db", &error);
        ASSERT_TRUE(store) << error;
        std::ostringstream out, err;
        std::vector<std::string> command{"codes", "add"};
        // The arguments follow "codes add" as on a command line: the code, its reward as JSON,
        // then options such as --max-uses 1.
        command.insert(command.end(), args.begin(), args.end());
        ASSERT_EQ(tangle::server::RunAdminCommand(command, *store, now->load(), out, err), 0)
            << err.str();
    }
    // Sends the code exactly as given, so any trimming or change of case is the server's doing.
    servertest::ApiAnswer Redeem(ApiClient& client, const std::string& code) {
        return client.Post("/api/v1/redeem", Json{{"code", code}});
    }
};

TEST_F(GameApiRedeem, ACodeGivesItsRewardOncePerPlayer) {
    AddCode({"WELCOME", R"({"coins":100,"shuffle":2})"});
    auto client = NewClient();
    SignIn(*client, "alice");
    // Lower case and a trailing space still find WELCOME.
    auto first = Redeem(*client, "welcome ");
    ASSERT_EQ(first.Code(), 0) << first.body;
    EXPECT_EQ(Keys(first.Data()), (std::vector<std::string>{"reward"}));
    EXPECT_EQ(first.Data()["reward"], (Json{{"coins", 100}, {"shuffle", 2}}));

    // A repeat is a normal answer with HTTP status 200; the refusal is in the code 4002, and there
    // is no reward in the data.
    auto again = Redeem(*client, "WELCOME");
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.Code(), 4002);
    EXPECT_EQ(again.Message(), "You have already redeemed this gift code.");
    EXPECT_TRUE(again.Data().is_null());

    auto bob = NewClient();
    SignIn(*bob, "bob");
    EXPECT_EQ(Redeem(*bob, "WELCOME").Code(), 0) << "another player may redeem it too";
}

TEST_F(GameApiRedeem, UnknownExpiredAndUsedUpCodesAreBusinessErrors) {
    AddCode({"LATE", R"({"coins":1})", "--expires", "2020-01-01"});
    // The reward is written here as a list of items, the other form the command takes beside the
    // object used for LATE.
    AddCode({"ONCE", R"([{"item_type":1,"count":1}])", "--max-uses", "1"});
    auto client = NewClient();
    SignIn(*client, "alice");
    auto unknown = Redeem(*client, "NOPE");
    EXPECT_EQ(unknown.Code(), 4001);
    EXPECT_EQ(unknown.Message(), "This gift code does not exist.");
    auto late = Redeem(*client, "LATE");
    EXPECT_EQ(late.Code(), 4003);
    EXPECT_EQ(late.Message(), "This gift code has expired.");
    // Takes the only use of ONCE. Bob then gets 4004, used up, and not 4002, since he has not
    // redeemed it himself.
    EXPECT_EQ(Redeem(*client, "ONCE").Code(), 0);
    auto bob = NewClient();
    SignIn(*bob, "bob");
    EXPECT_EQ(Redeem(*bob, "ONCE").Code(), 4004);
    // An empty code is a malformed request with status 400, unlike the next two, which get the
    // business code 4005.
    EXPECT_EQ(Redeem(*client, "").status, 400);
    EXPECT_EQ(Redeem(*client, std::string(65, 'A')).Code(), 4005) << "longer than any code";
    EXPECT_EQ(Redeem(*client, "ON\nCE").Code(), 4005) << "a control character";
}

TEST_F(GameApiRedeem, AnExpiryInTheFutureRunsOutOnTheServerClock) {
    AddCode({"SOON", R"({"coins":5})", "--expires", IsoTimeIn(3600)});
    auto alice = NewClient();
    SignIn(*alice, "alice");
    EXPECT_EQ(Redeem(*alice, "SOON").Code(), 0);
    // Moves the clock by the same 3600 seconds, to the very second of the expiry, so the code must
    // count as expired at that second already.
    now->fetch_add(3600);
    // Bob signs in after the jump, so his token is fresh, and he has not used the code, so 4002
    // cannot hide the expiry.
    auto bob = NewClient();
    SignIn(*bob, "bob");
    EXPECT_EQ(Redeem(*bob, "SOON").Code(), 4003);
}

TEST_F(GameApiRedeem, ConcurrentRedeemsOfAOneUseCodeSucceedExactlyOnce) {
    AddCode({"RACE", R"({"coins":50})", "--max-uses", "1"});
    AddCode({"MINE", R"({"coins":50})"});
    constexpr int kPlayers = 8;
    std::vector<std::unique_ptr<ApiClient>> players;
    for (int i = 0; i < kPlayers; ++i) {
        players.push_back(NewClient());
        SignIn(*players.back(), "racer-" + std::to_string(i));
    }
    // Other codes are not counted, so an unexpected answer leaves one of the sums below short.
    std::atomic<int> wins{0}, usedUp{0}, mineWins{0}, alreadyRedeemed{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kPlayers; ++i) {
        // Eight different players compete for the single use of RACE, each on a connection of
        // their own.
        threads.emplace_back([&, i] {
            int code = Redeem(*players[i], "RACE").Code();
            if (code == 0) ++wins;
            if (code == 4004) ++usedUp;
        });
        // One player redeeming an unlimited code from several connections at once.
        threads.emplace_back([&] {
            // Shares only the token of player 0, not the client object, which another thread may
            // be using for RACE at the same moment.
            auto own = NewClient();
            own->bearer = players[0]->bearer;
            int code = Redeem(*own, "MINE").Code();
            if (code == 0) ++mineWins;
            if (code == 4002) ++alreadyRedeemed;
        });
    }
    for (auto& t : threads)
        t.join();
    // Of the 8 players one wins and 7 hear 4004. For MINE the 8 requests of one player give one
    // reward and 7 answers of 4002.
    EXPECT_EQ(wins.load(), 1);
    EXPECT_EQ(usedUp.load(), kPlayers - 1);
    EXPECT_EQ(mineWins.load(), 1);
    EXPECT_EQ(alreadyRedeemed.load(), kPlayers - 1);
}
