// Saves under the game's cloud-save key, on both backends: a snapshot no account could hold is
// refused with 400 and the code of its reason and stored nowhere; one at the account's coin
// bound is taken; refusals are flagged per account, logged once an hour on the server's
// clock, and listed by the admin command.
#include <sstream>

#include <wire/GameSnapshot.h>

#include "ServerFixture.h"
#include "TestDatabase.h"
#include "server/admin/AdminCommands.h"
#include "server/domain/IsoTime.h"

using Bus::GameCloudSaveData;
using Bus::SnapshotRefusal;
using servertest::ApiAnswer;
using servertest::ApiClient;
using servertest::Backend;
using servertest::Escape;

namespace {

// Runs each test once per backend. The helpers save and load under the configured cloud-save key,
// and reach past HTTP only for the log lines and the admin command.
class SnapshotApi : public servertest::ServerFixture,
                    public ::testing::WithParamInterface<Backend> {
  protected:
    // Skipping returns before the base class sets up, so an unreachable backend leads to a skipped
    // test and not a failed one.
    void SetUp() override {
        if (!db.Unavailable().empty()) GTEST_SKIP() << db.Unavailable();
        ServerFixture::SetUp();
    }
    tangle::server::DatabaseLocation Database() const override { return db.Location(); }

    // Sets the time, level and coins and leaves the other members at their defaults. The time
    // comes from the fixture's clock, so a snapshot has to be built after the clock was moved, not
    // before.
    GameCloudSaveData Progress(int32_t level, int32_t coins) const {
        GameCloudSaveData s;
        s.saved_at = now->load();
        s.level = level;
        s.coins_amount = coins;
        return s;
    }
    // Takes the snapshot as text, so that one which is not JSON can still be sent inside a valid
    // request.
    ApiAnswer Save(ApiClient& client, const std::string& value) {
        return client.Post("/api/v1/gamedata/save",
                           nlohmann::json{{"key", settings.cloudSaveKey}, {"value", value}});
    }
    ApiAnswer Save(ApiClient& client, const GameCloudSaveData& s) {
        return Save(client, Bus::WriteJson(s));
    }
    // What a load over HTTP gives: the saved text, to be compared byte for byte.
    nlohmann::json Stored(ApiClient& client) {
        return client.Get("/api/v1/gamedata/load?key=" + Escape(settings.cloudSaveKey))
            .Data()["value"];
    }
    int RefusedLines(const std::string& playerId) {
        int lines = 0;
        // The space after the id keeps a player whose id merely begins with this one from being
        // counted. The comparison adds 0 or 1, so a line counts once.
        for (const std::string& line : LogLines())
            lines += line.find("snapshot refused player=" + playerId + " ") != std::string::npos;
        return lines;
    }
    // Runs an admin command on a store of its own over the test database, beside the running
    // server, and gives its output; it also serves to add a gift code. It uses EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::string AdminList(const std::vector<std::string>& command) {
        auto store = db.Open();
        std::ostringstream out, err;
        EXPECT_EQ(tangle::server::RunAdminCommand(command, *store, now->load(), out, err), 0)
            << err.str();
        return out.str();
    }

    servertest::TestDatabase db{GetParam()};
};

} // namespace

TEST_P(SnapshotApi, ImpossibleSnapshotsAreRefusedWithTheirCodeAndNothingIsStored) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // This save has to succeed, as it is the value each refused snapshot must leave in place. It
    // is kept as text because the comparison is with the exact bytes.
    const std::string kept = Bus::WriteJson(Progress(3, 200));
    ASSERT_EQ(Save(*client, kept).Code(), 0);

    // Starts from a snapshot the account could hold, so the change alone decides the refusal.
    auto with = [&](auto change) {
        GameCloudSaveData s = Progress(3, 200);
        change(s);
        return Bus::WriteJson(s);
    };
    const int64_t window = settings.timestampWindowSeconds;
    // Some snapshots break two rules, and the expected refusal fixes which one is reported: level
    // 100001 is also past the last level, and 1,000,000,001 coins are also more than was earned,
    // yet both must be answered with OverCap.
    struct Case {
        const char* what;
        std::string value;
        SnapshotRefusal refusal;
    } cases[] = {
        {"not JSON", "{\"level\":", SnapshotRefusal::Unreadable},
        {"not an object", "[1,2]", SnapshotRefusal::Unreadable},
        {"null", "null", SnapshotRefusal::Unreadable},
        {"a level as text", R"({"level":"seven"})", SnapshotRefusal::Unreadable},
        {"coins beyond 32 bits", R"({"coins_amount":99999999999})", SnapshotRefusal::Unreadable},
        {"the level after the last", with([](auto& s) { s.level = 840; }),
         SnapshotRefusal::LevelBeyondSet},
        {"negative coins", with([](auto& s) { s.coins_amount = -1; }), SnapshotRefusal::Negative},
        {"negative shuffles", with([](auto& s) { s.item_shuffle_count = -3; }),
         SnapshotRefusal::Negative},
        {"negative collects", with([](auto& s) { s.item_force_collect_count = -1; }),
         SnapshotRefusal::Negative},
        {"negative level", with([](auto& s) { s.level = -1; }), SnapshotRefusal::Negative},
        {"negative saved_at", with([](auto& s) { s.saved_at = -5; }), SnapshotRefusal::Negative},
        {"coins over the cap", with([](auto& s) { s.coins_amount = 1000000001; }),
         SnapshotRefusal::OverCap},
        {"items over the cap", with([](auto& s) { s.item_force_collect_count = 1000001; }),
         SnapshotRefusal::OverCap},
        {"a level over the cap", with([](auto& s) { s.level = 100001; }), SnapshotRefusal::OverCap},
        {"a spin time of 65 characters",
         with([](auto& s) { s.last_spin_time = std::string(65, '1'); }), SnapshotRefusal::OverCap},
        {"a sound switch of 7", with([](auto& s) { s.audio_enabled = 7; }),
         SnapshotRefusal::OverCap},
        {"saved a second beyond the window",
         with([&](auto& s) { s.saved_at = now->load() + window + 1; }),
         SnapshotRefusal::FromFuture},
        {"999,999,999 coins on the last level", with([](auto& s) {
             // Level 839 is the last one, and the coins stay below the cap, so only the account's
             // own bound is left to refuse them: on its first day 100 + 839 × 50 + 1,000 + 5,000 =
             // 48,050.
             s.level = 839;
             s.coins_amount = 999999999;
         }),
         SnapshotRefusal::CoinsUnearned},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ApiAnswer answer = Save(*client, c.value);
        EXPECT_EQ(answer.status, 400) << answer.body;
        EXPECT_EQ(answer.Code(), static_cast<int>(c.refusal)) << answer.body;
        // Searching from position 0 only makes this a test of how the message begins: the
        // refusal's name, a colon and a space.
        EXPECT_EQ(
            answer.Message().rfind(std::string(Bus::SnapshotRefusalName(c.refusal)) + ": ", 0), 0u)
            << answer.Message();
        EXPECT_EQ(Stored(*client), kept) << "nothing of a refused snapshot is stored";
    }
    // The edges that are still possible.
    for (const std::string& possible :
         {with([](auto& s) { s.level = 839; }),
          with([&](auto& s) { s.saved_at = now->load() + window; }),
          with([](auto& s) { s.audio_enabled = 0; }), std::string(R"({"LEVEL":5,"extra":1})")}) {
        SCOPED_TRACE(possible);
        EXPECT_EQ(Save(*client, possible).Code(), 0);
        // The text must come back as it was sent, even with "LEVEL" in capitals and an unknown
        // member, so what is stored is the player's text and not a rewritten snapshot.
        EXPECT_EQ(Stored(*client), possible);
    }
    // Other keys keep what they are given.
    auto other =
        client->Post("/api/v1/gamedata/save",
                     nlohmann::json{{"key", settings.cloudSaveKey + ".notes"}, {"value", "{"}});
    // A lone brace would be unreadable as a snapshot. Taking it here shows that the check applies
    // to the exact key and not to keys that begin with it.
    EXPECT_EQ(other.Code(), 0) << other.body;
}

TEST_P(SnapshotApi, ASnapshotAtTheAccountsCoinBoundIsTakenAndOneCoinMoreIsNot) {
    auto client = NewClient();
    SignIn(*client, "alice");
    // What the server gave the account: a 1,000-coin pack (no bonus coins; coins_pack_3's
    // bonus is a shuffle) and 13,000 with a shuffle, and a gift code of 250 coins.
    for (const char* product : {"coins_pack_1", "coins_pack_3"}) {
        // The purchase token is made for this product and this order, so each pack needs its own
        // order before it can be paid.
        std::string order = CreateOrder(*client, product);
        auto paid = client->Post("/api/v1/recharge/submit",
                                 nlohmann::json{{"order_no", order},
                                                {"product_id", product},
                                                {"purchase_token", PurchaseToken(product, order)},
                                                {"order_id", "GPA.x"}});
        // Stops the test if a pack was not granted, since the bound below counts its coins.
        ASSERT_EQ(paid.Data()["status"], "paid") << paid.body;
    }
    AdminList({"codes", "add", "COINS250", R"({"coins":250,"shuffle":1})"});
    ASSERT_EQ(client->Post("/api/v1/redeem", nlohmann::json{{"code", "COINS250"}}).Code(), 0);
    // Two days and an hour later (signed in again): three days of free spins.
    *now += 2 * 86400 + 3600;
    // The clock has moved far past the life of the first token, so without this sign-in the saves
    // below would fail on the token and not on the coins.
    SignIn(*client, "alice");
    // 100 to start + 50 × 10 levels + 1,000 × 3 free spins + 5,000 of paid-spin luck
    // + 14,250 granted.
    const int32_t bound = 100 + 500 + 3000 + 5000 + 14250;
    ASSERT_EQ(Save(*client, Progress(10, bound)).Code(), 0);
    // Kept to show that the refused save left it alone.
    const nlohmann::json stored = Stored(*client);
    ApiAnswer over = Save(*client, Progress(10, bound + 1));
    EXPECT_EQ(over.status, 400);
    EXPECT_EQ(over.Code(), static_cast<int>(SnapshotRefusal::CoinsUnearned)) << over.body;
    // The message has to name the limit itself, here "over the 22850", not just say that there is
    // one.
    EXPECT_NE(over.Message().find("over the " + std::to_string(bound)), std::string::npos)
        << over.Message();
    EXPECT_EQ(Stored(*client), stored);
    EXPECT_EQ(Save(*client, Progress(11, bound + 50)).Code(), 0) << "a level more earns 50 more";

    // Another account has none of it: at level 10 on its first day it may hold 6,600.
    auto bob = NewClient();
    SignIn(*bob, "bob");
    // 100 + 10 × 50 + 1,000 for one day's free spin + 5,000 = 6,600, with nothing granted. Alice's
    // packs and code must not count for him.
    EXPECT_EQ(Save(*bob, Progress(10, 6600)).Code(), 0);
    EXPECT_EQ(Save(*bob, Progress(10, 6601)).Code(),
              static_cast<int>(SnapshotRefusal::CoinsUnearned));
}

TEST_P(SnapshotApi, RefusalsAreFlaggedAndLoggedOncePerAccountPerHour) {
    auto alice = NewClient();
    auto bob = NewClient();
    const std::string aliceId = SignIn(*alice, "alice");
    const std::string bobId = SignIn(*bob, "bob");
    const int64_t start = now->load();
    // Offsets from the start, not steps added up: all three refusals fall within the hour after
    // the first, the last of them one second before its end.
    for (int64_t later : {0, 10, 3599}) {
        *now = start + later;
        ASSERT_EQ(Save(*alice, Progress(1, -1)).status, 400);
    }
    // The loop left the clock at 3599, so bob's refusal carries that time, and alice's recent log
    // line must not silence his.
    ASSERT_EQ(Save(*bob, Progress(900, 0)).status, 400);
    EXPECT_EQ(RefusedLines(aliceId), 1) << "three refusals within the hour: one line";
    EXPECT_EQ(RefusedLines(bobId), 1) << "another account is logged for itself";
    *now = start + 3600;
    SignIn(*alice, "alice"); // the token of an hour ago has expired
    // Exactly 3600 seconds after the first refusal, so the hour is already over at that second.
    // The reason is also a new one, coins and not a negative number.
    ASSERT_EQ(Save(*alice, Progress(2, 999999999)).status, 400);
    EXPECT_EQ(RefusedLines(aliceId), 2) << "an hour after the first, the next one is logged";

    using tangle::server::IsoTime;
    // One row per logged line, oldest first, with tabs between the columns. The number after the
    // reason counts the refusals that followed within the hour without a line: 2 for alice, at 10
    // and 3599 seconds, and 0 for bob. The 6200 is 100 + 2 × 50 + 1,000 + 5,000.
    EXPECT_EQ(AdminList({"accounts", "flagged"}),
              IsoTime(start) + "\t" + aliceId + "\tsnapshot_negative\t2\tcoins_amount=-1\n" +
                  IsoTime(start + 3599) + "\t" + bobId +
                  "\tsnapshot_level_beyond_set\t0\tlevel=900 of 840 levels\n" +
                  IsoTime(start + 3600) + "\t" + aliceId +
                  "\tsnapshot_coins_unearned\t0\tcoins_amount=999999999 over the 6200 the "
                  "account could hold (level 2, granted 0, made 0 days ago)\n");
}

// Supplies the backends the tests above take as their parameter; without it none of them would
// run.
INSTANTIATE_FOR_EVERY_BACKEND(SnapshotApi);
