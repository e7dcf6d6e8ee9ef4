// The store on both backends (one suite, parameterised): sign-in, tokens, orders and grants,
// saves, gift codes, schema versions, and what must happen once when several stores (as
// several servers would) work on one database at the same time.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "server/store/OpenStore.h"
#include "server/store/SqliteStore.h"

using servertest::Backend;
using servertest::BackendTest;
using tangle::server::CodeRecord;
using tangle::server::GrantStatus;
using tangle::server::NulInText;
using tangle::server::OpenStore;
using tangle::server::RedeemStatus;
using tangle::server::SqliteStore;
using tangle::server::Store;

namespace {

class StoreTest : public BackendTest {};

// The text goes straight after FROM, so it is a table name with an optional WHERE clause. The
// count comes back as text, which is why callers compare with "1" and not 1.
std::string Count(const servertest::TestDatabase& db, const std::string& where) {
    return db.Query("SELECT COUNT(*) FROM " + where);
}

} // namespace

TEST_P(StoreTest, SignInCreatesAPlayerOnceAndUpdatesItAfterwards) {
    auto store = db.Open();
    bool isNew = false;
    auto first = store->SignIn("sub-1", "Ada", false, 100, &isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(first.id.rfind("p_", 0), 0u) << first.id;
    // Same subject, other details: the id, the name and the creation time 100 must stay, while the
    // accepted terms and the sign-in time 200 are taken over.
    auto again = store->SignIn("sub-1", "", true, 200, &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.displayName, "Ada") << "an empty name keeps the stored one";
    EXPECT_TRUE(again.acceptedTerms);
    EXPECT_EQ(again.createdAt, 100);
    EXPECT_EQ(again.lastSignInAt, 200);
    store->SignIn("sub-2", "Bob", true, 150, &isNew);
    auto players = store->Players();
    ASSERT_EQ(players.size(), 2u);
    EXPECT_EQ(players[0].subject, "sub-1");
    EXPECT_EQ(players[1].displayName, "Bob");
}

TEST_P(StoreTest, TokensExpireAndExpiredOnesAreForgottenAtTheNextSignIn) {
    auto store = db.Open();
    bool isNew;
    auto alice = store->SignIn("a", "A", false, 100, &isNew);
    auto bob = store->SignIn("b", "B", false, 100, &isNew);
    // The third argument is the expiry and the fourth the current time. The expiry itself is
    // already too late: a token expiring at 200 works at 199 and is refused at 200.
    store->AddToken("alice-old", alice.id, 200, 100);
    store->AddToken("bob-old", bob.id, 200, 100);
    EXPECT_EQ(store->TokenPlayer("alice-old", 199), alice.id);
    EXPECT_FALSE(store->TokenPlayer("alice-old", 200));
    EXPECT_FALSE(store->TokenPlayer("nobody's", 100));
    // Adding at 300 is the step that removes alice's token of 200. TokenPlayer answers nothing for
    // an expired row and for an absent one alike, so the deletion can be seen only in the raw
    // counts below.
    store->AddToken("alice-new", alice.id, 900, 300);
    EXPECT_EQ(store->TokenPlayer("alice-new", 300), alice.id);
    EXPECT_EQ(Count(db, "tokens WHERE token_hash = 'alice-old'"), "0");
    EXPECT_EQ(Count(db, "tokens WHERE token_hash = 'bob-old'"), "1")
        << "another player's tokens are theirs to lose";
}

TEST_P(StoreTest, OrdersAreUniqueAndMovePendingOnlyFromCreated) {
    auto store = db.Open();
    bool isNew;
    auto p = store->SignIn("a", "A", true, 1, &isNew);
    ASSERT_TRUE(store->AddOrder({"O1", p.id, "coins_pack_1", "created", "", false, 1, 1}));
    // A taken order number is answered with false, not an exception, and the first order stays as
    // it was: the product read back below is still coins_pack_1.
    EXPECT_FALSE(store->AddOrder({"O1", p.id, "coins_pack_2", "created", "", false, 1, 1}));
    ASSERT_TRUE(store->AddOrder({"O2", p.id, "coins_pack_2", "created", "GPA.9", true, 2, 2}));
    store->MarkOrderPending("O1", "GPA.1", 5);
    auto pending = store->FindOrder("O1");
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->status, "pending");
    EXPECT_EQ(pending->storeOrderId, "GPA.1");
    EXPECT_EQ(pending->productId, "coins_pack_1");
    EXPECT_EQ(pending->updatedAt, 5);
    EXPECT_FALSE(store->FindOrder("O3"));
    // This lookup goes by player and store order id but considers only orders flagged as
    // recovered. O2 has the flag; O1 carries GPA.1 without it and so is not found.
    EXPECT_EQ(store->FindRecoveredOrder(p.id, "GPA.9")->orderNo, "O2");
    EXPECT_TRUE(store->FindRecoveredOrder(p.id, "GPA.9")->recovered);
    EXPECT_FALSE(store->FindRecoveredOrder(p.id, "GPA.1")) << "O1 was not made by a recover";
    // The grant itself moves the order to paid, with no separate call, and so sets up the late
    // pending mark that follows.
    ASSERT_EQ(store->Grant({"T1", "O1", p.id, "coins_pack_1", "null", 6}, "GPA.1").status,
              GrantStatus::Granted);
    store->MarkOrderPending("O1", "GPA.1", 7);
    EXPECT_EQ(store->FindOrder("O1")->status, "paid") << "a paid order stays paid";
    auto orders = store->Orders();
    ASSERT_EQ(orders.size(), 2u);
    EXPECT_EQ(orders[0].orderNo, "O1");
    EXPECT_EQ(orders[1].orderNo, "O2");
}

TEST_P(StoreTest, AGrantIsRecordedOncePerTokenAndPerOrder) {
    auto store = db.Open();
    bool isNew;
    auto p = store->SignIn("a", "A", true, 1, &isNew);
    ASSERT_TRUE(store->AddOrder({"O1", p.id, "coins_pack_1", "created", "", false, 1, 1}));
    ASSERT_TRUE(store->AddOrder({"O2", p.id, "coins_pack_1", "created", "", false, 1, 1}));
    auto first = store->Grant({"T1", "O1", p.id, "coins_pack_1", "null", 5}, "GPA.1");
    EXPECT_EQ(first.status, GrantStatus::Granted);
    EXPECT_TRUE(first.firstForPlayer);
    EXPECT_EQ(store->FindOrder("O1")->status, "paid");
    EXPECT_EQ(store->FindOrder("O1")->storeOrderId, "GPA.1");
    // The same token again gets the stored grant back, so the time is still 5 and not the 9 passed
    // in. A repeated request can thus be answered from the first one's record.
    auto again = store->Grant({"T1", "O1", p.id, "coins_pack_1", "null", 9}, "GPA.1");
    EXPECT_EQ(again.status, GrantStatus::AlreadyGranted);
    EXPECT_EQ(again.grant.grantedAt, 5);
    // A new token for an order already paid gets the grant that paid it, T1, and T2 leaves no row
    // behind.
    auto other = store->Grant({"T2", "O1", p.id, "coins_pack_1", "null", 9}, "GPA.2");
    EXPECT_EQ(other.status, GrantStatus::OrderPaid);
    EXPECT_EQ(other.grant.purchaseToken, "T1");
    EXPECT_FALSE(store->FindGrantByToken("T2"));
    // O2 is a separate order and T3 a new token, so this is granted, but the player has had this
    // product before and firstForPlayer is false.
    auto second = store->Grant({"T3", "O2", p.id, "coins_pack_1", R"({"coins":5})", 10}, "GPA.3");
    EXPECT_EQ(second.status, GrantStatus::Granted);
    EXPECT_FALSE(second.firstForPlayer);
    EXPECT_EQ(store->FindGrantByOrder("O2")->rewardJson, R"({"coins":5})");
}

TEST_P(StoreTest, SavesReplaceTheValueOfTheirKey) {
    auto store = db.Open();
    EXPECT_FALSE(store->LoadGameData("p", "k"));
    store->SaveGameData("p", "k", "one", 10);
    store->SaveGameData("p", "k", "two", 11);
    // These two neighbours share either the player or the key with the first save, but not both.
    // Values must be kept per pair, or one of them would overwrite "two".
    store->SaveGameData("p", "other", "x", 12);
    store->SaveGameData("q", "k", "theirs", 13);
    auto loaded = store->LoadGameData("p", "k");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->value, "two");
    EXPECT_EQ(loaded->updatedAt, 11);
    EXPECT_EQ(store->LoadGameData("q", "k")->value, "theirs");
}

// The saves and loads a server hands over without waiting: each is told once, what it was told
// is what the database holds (any text, one statement for many), and a refused input throws
// before anything is queued.
TEST_P(StoreTest, SavesAndLoadsHandedOverAreToldOnceAndAgreeWithTheDatabase) {
    auto store = db.Open();
    // Quotes, backslashes, braces, commas and outer blanks have a meaning in PostgreSQL array
    // literals, and an empty value is easily lost. When several saves share a statement, each must
    // still come back byte for byte.
    const std::vector<std::string> values = {"plain",
                                             R"({"coins":7,"name":"a \"quoted\" name"})",
                                             "back\\slash",
                                             "{braces},and,commas",
                                             "  spaces  ",
                                             "",
                                             "\xc3\xa9t\xc3\xa9 \xe2\x9c\x93"};
    std::mutex mutex;
    std::condition_variable told;
    size_t saved = 0;
    std::vector<std::exception_ptr> failures;
    // The callback may run on a thread of the store, hence the lock. It refers to locals of this
    // test, so the test has to wait for every save to be told before it goes on.
    auto tell = [&](std::exception_ptr failure) {
        std::lock_guard lock(mutex);
        ++saved;
        if (failure) failures.push_back(failure);
        told.notify_all();
    };
    std::vector<std::thread> players;
    for (int p = 0; p < 8; ++p) {
        // The player number is captured by value because the loop changes it while the threads
        // run.
        players.emplace_back([&, p] {
            for (size_t k = 0; k < values.size(); ++k)
                store->SaveGameData("p" + std::to_string(p), "k" + std::to_string(k), values[k],
                                    100 + p, tell);
        });
    }
    // Joining shows only that the saves were handed over, not that they are written. The wait
    // after it is for the callbacks: 8 players with 7 values make 56.
    for (auto& t : players)
        t.join();
    {
        std::unique_lock lock(mutex);
        told.wait(lock, [&] { return saved == 8 * values.size(); });
    }
    EXPECT_TRUE(failures.empty());
    for (int p = 0; p < 8; ++p) {
        for (size_t k = 0; k < values.size(); ++k) {
            // The future turns the handed-over load into one that waits. A promise takes a single
            // value, so a second call of the callback would throw instead of going unnoticed.
            std::promise<std::optional<tangle::server::GameDataRecord>> read;
            store->LoadGameData("p" + std::to_string(p), "k" + std::to_string(k),
                                [&](std::exception_ptr failure, auto record) {
                                    EXPECT_FALSE(failure);
                                    read.set_value(record);
                                });
            auto record = read.get_future().get();
            ASSERT_TRUE(record);
            EXPECT_EQ(record->value, values[k]);
            EXPECT_EQ(record->updatedAt, 100 + p);
            // The waiting form of the load must agree with the one that reports through a
            // callback.
            EXPECT_EQ(store->LoadGameData("p" + std::to_string(p), "k" + std::to_string(k))->value,
                      values[k]);
        }
    }
    std::promise<bool> none;
    // A missing key is not a failure: the callback gets neither an exception nor a record.
    store->LoadGameData("nobody", "k0", [&](std::exception_ptr failure, auto record) {
        none.set_value(!failure && !record);
    });
    EXPECT_TRUE(none.get_future().get()) << "a key never saved reads as nothing";
    // One after the other, each waiting for the last: the last stays.
    for (int i = 0; i < 5; ++i) {
        // Waiting on a new promise in each round means that save i has committed before save i + 1
        // is handed over. The order is then certain and v4 must be the last value.
        std::promise<std::exception_ptr> committed;
        store->SaveGameData("p0", "k0", "v" + std::to_string(i), 200 + i,
                            [&](std::exception_ptr e) { committed.set_value(e); });
        EXPECT_FALSE(committed.get_future().get());
    }
    EXPECT_EQ(store->LoadGameData("p0", "k0")->value, "v4");
    // The length is given because a string built from the bare literal would end at the NUL and be
    // empty.
    const std::string nul("\0", 1);
    bool calledForNul = false;
    // The refusal reaches the caller as an exception from the call itself, and the callback stays
    // silent. A caller that counts callbacks must not count a call that threw.
    EXPECT_THROW(store->SaveGameData("p0", "k0", "a" + nul, 300,
                                     [&](std::exception_ptr) { calledForNul = true; }),
                 NulInText);
    EXPECT_THROW(store->LoadGameData("p0", "k" + nul,
                                     [&](std::exception_ptr, auto) { calledForNul = true; }),
                 NulInText);
    EXPECT_FALSE(calledForNul);
}

// PostgreSQL would cut each of these at the NUL (and so overwrite key "k", or sign in as
// "pg"); both backends refuse them and keep what they hold.
TEST_P(StoreTest, HistoryHoldsWhatTheServerGaveThatAccountOnly) {
    auto store = db.Open();
    bool isNew;
    auto alice = store->SignIn("a", "A", true, 100, &isNew);
    auto bob = store->SignIn("b", "B", true, 200, &isNew);
    // An unknown player gets no history at all, which differs from a known player whose lists are
    // empty.
    EXPECT_FALSE(store->History("p_nobody"));
    ASSERT_TRUE(store->AddOrder({"O1", alice.id, "coins_pack_1", "created", "", false, 1, 1}));
    ASSERT_TRUE(store->AddOrder({"O2", bob.id, "coins_pack_2", "created", "", false, 1, 1}));
    store->Grant({"T1", "O1", alice.id, "coins_pack_1", R"({"coins":5})", 110}, "GPA.1");
    store->Grant({"T2", "O2", bob.id, "coins_pack_2", "null", 210}, "GPA.2");
    ASSERT_TRUE(store->AddCode({"ALL", R"({"coins":7})", 0, 0, 0, 1}));
    ASSERT_TRUE(store->AddCode({"BOB", R"({"coins":9})", 0, 0, 0, 1}));
    // Both players redeem ALL and bob also redeems BOB, so a history that was not limited to its
    // own player would show alice too many rewards.
    store->Redeem("ALL", alice.id, 120);
    store->Redeem("ALL", bob.id, 220);
    store->Redeem("BOB", bob.id, 230);

    auto history = store->History(alice.id);
    ASSERT_TRUE(history);
    EXPECT_EQ(history->createdAt, 100);
    ASSERT_EQ(history->grants.size(), 1u);
    EXPECT_EQ(history->grants[0].productId, "coins_pack_1");
    EXPECT_EQ(history->grants[0].rewardJson, R"({"coins":5})");
    // The history gives the reward texts, not the codes, and bob's come in the order he redeemed
    // them, at 220 and then 230.
    EXPECT_EQ(history->redeemedRewards, std::vector<std::string>{R"({"coins":7})"});
    EXPECT_EQ(store->History(bob.id)->redeemedRewards,
              (std::vector<std::string>{R"({"coins":7})", R"({"coins":9})"}));
}

TEST_P(StoreTest, AFlagWithinTheQuietSpellOfTheAccountsLatestCountsAsItsRepeat) {
    auto store = db.Open();
    bool isNew;
    auto alice = store->SignIn("a", "A", true, 100, &isNew);
    auto bob = store->SignIn("b", "B", true, 100, &isNew);
    // With a quiet spell of 1000, alice's flag at 1000 absorbs those at 1500 and 1999. The one at
    // 2000 is exactly 1000 later and is recorded anew, then absorbs 2999. The spell runs from the
    // recorded flag, not from its latest repeat; otherwise 1999 would have held off 2000. Bob's
    // flag at 1600 is counted apart.
    struct Step {
        std::string player;
        int64_t at;
        bool added;
    } steps[] = {{alice.id, 1000, true},  {alice.id, 1500, false}, {bob.id, 1600, true},
                 {alice.id, 1999, false}, {alice.id, 2000, true},  {alice.id, 2999, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        EXPECT_EQ(store->Flag({step.player, step.at, "snapshot_negative", "level=-1", 0}, 1000),
                  step.added);
    }
    // Three of the six calls made a row, listed by time. The others show up only as repeats: 2 on
    // alice's first flag and 1 on her second.
    auto flagged = store->Flagged();
    ASSERT_EQ(flagged.size(), 3u);
    EXPECT_EQ(flagged[0].playerId, alice.id);
    EXPECT_EQ(flagged[0].at, 1000);
    EXPECT_EQ(flagged[0].repeats, 2);
    EXPECT_EQ(flagged[1].playerId, bob.id);
    EXPECT_EQ(flagged[1].repeats, 0);
    EXPECT_EQ(flagged[2].at, 2000);
    EXPECT_EQ(flagged[2].repeats, 1);
    EXPECT_EQ(flagged[2].code, "snapshot_negative");
    EXPECT_EQ(flagged[2].summary, "level=-1");
}

TEST_P(StoreTest, TextWithANulIsRefusedAlikeAndChangesNothing) {
    auto store = db.Open();
    bool isNew = false;
    auto pg = store->SignIn("pg", "Pat", true, 10, &isNew);
    // Saved at 10, while the refused calls below use 11. A time still at 10 afterwards shows that
    // none of them touched this row.
    store->SaveGameData(pg.id, "k", "kept", 10);
    const std::string nul("\0", 1);
    EXPECT_THROW(store->SaveGameData(pg.id, "k" + nul + "x", "other", 11),
                 tangle::server::NulInText);
    EXPECT_THROW(store->SaveGameData(pg.id, "k", "a" + nul + "b", 11), tangle::server::NulInText);
    EXPECT_THROW(store->LoadGameData(pg.id, "k" + nul + "x"), tangle::server::NulInText);
    EXPECT_THROW(store->SignIn("pg" + nul + "nul", "Mallory", true, 11, &isNew),
                 tangle::server::NulInText);
    EXPECT_THROW(store->SignIn("other", "Ma" + nul + "llory", true, 11, &isNew),
                 tangle::server::NulInText);
    // No such code exists, so a lookup would have answered NotFound. The exception shows that the
    // text is checked first.
    EXPECT_THROW(store->Redeem("CODE" + nul + "X", pg.id, 11), tangle::server::NulInText);
    auto kept = store->LoadGameData(pg.id, "k");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value, "kept");
    EXPECT_EQ(kept->updatedAt, 10);
    // One player left means that neither refused sign-in created an account, and the name shows
    // that "pg" was not updated either.
    ASSERT_EQ(store->Players().size(), 1u);
    EXPECT_EQ(store->Players()[0].displayName, "Pat");
}

TEST_P(StoreTest, GiftCodesAreRedeemedOncePerPlayerWithinTheirLimitAndDate) {
    auto store = db.Open();
    // The third field is the limit on uses and the fourth the expiry, and 0 in either means there
    // is none.
    ASSERT_TRUE(store->AddCode({"OPEN", R"({"coins":1})", 0, 0, 0, 1}));
    ASSERT_TRUE(store->AddCode({"ONE", "{}", 1, 0, 0, 2}));
    ASSERT_TRUE(store->AddCode({"OLD", "{}", 0, 500, 0, 3}));
    EXPECT_FALSE(store->AddCode({"OPEN", "{}", 0, 0, 0, 4}));
    // The cases run in order and build on each other. For ONE, p1 takes the single use, p2 then
    // finds it used up, and p1 is told AlreadyRedeemed, so a player's own redemption is checked
    // before the limit. For OLD the expiry is exclusive: 499 still works and 500 does not.
    struct Case {
        std::string code, player;
        int64_t now;
        RedeemStatus status;
    } cases[] = {
        {"OPEN", "p1", 100, RedeemStatus::Redeemed},
        {"OPEN", "p1", 101, RedeemStatus::AlreadyRedeemed},
        {"OPEN", "p2", 102, RedeemStatus::Redeemed},
        {"ONE", "p1", 103, RedeemStatus::Redeemed},
        {"ONE", "p2", 104, RedeemStatus::UsedUp},
        {"ONE", "p1", 105, RedeemStatus::AlreadyRedeemed},
        {"OLD", "p1", 499, RedeemStatus::Redeemed},
        {"OLD", "p2", 500, RedeemStatus::Expired},
        {"NONE", "p1", 100, RedeemStatus::NotFound},
    };
    for (const auto& c : cases) {
        auto result = store->Redeem(c.code, c.player, c.now);
        EXPECT_EQ(result.status, c.status) << c.code << " " << c.player;
        if (c.status == RedeemStatus::Redeemed && c.code == "OPEN") {
            EXPECT_EQ(result.rewardJson, R"({"coins":1})");
        }
    }
    auto codes = store->Codes();
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].code, "OPEN");
    // Two uses from three attempts: the repeat by p1 was not counted.
    EXPECT_EQ(codes[0].uses, 2);
    EXPECT_EQ(codes[1].uses, 1);
    EXPECT_EQ(codes[1].maxUses, 1);
    EXPECT_EQ(codes[2].expiresAt, 500);
}

TEST_P(StoreTest, TwoStoresOnOneDatabaseSeeEachOthersWrites) {
    auto server = db.Open();
    auto admin = db.Open();
    // Both stores write at the same time. SQLite lets in one writer at a time, so a store has to
    // wait its turn rather than fail when the other holds the lock.
    std::thread writer([&] {
        for (int i = 0; i < 200; ++i) {
            CodeRecord code;
            code.code = 'C' + std::to_string(i);
            code.rewardJson = "{}";
            // Inside the lambda a failed ASSERT leaves only the lambda. The writer would stop
            // early and the count of 200 below would fail as well.
            ASSERT_TRUE(admin->AddCode(code));
        }
    });
    bool isNew;
    auto p = server->SignIn("a", "A", true, 1, &isNew);
    for (int i = 0; i < 200; ++i)
        server->SaveGameData(p.id, "k", std::to_string(i), i);
    writer.join();
    // Each store reads what the other one wrote, so an answer kept from its own earlier state
    // would show up here.
    EXPECT_EQ(server->Codes().size(), 200u);
    EXPECT_EQ(admin->LoadGameData(p.id, "k")->value, "199");
}

// Stores on one database stand for servers: what must happen once happens once over all.
TEST_P(StoreTest, ConcurrentGrantsAndRedemptionsFromSeveralStoresHappenOnce) {
    // 3 stores with 4 threads make 12 threads, and 3 redemptions in each make 36 attempts on a
    // code with 5 uses: 5 must succeed and 31 must find it used up.
    constexpr int kStores = 3, kThreadsPerStore = 4, kLimit = 5;
    std::vector<std::unique_ptr<Store>> stores;
    for (int i = 0; i < kStores; ++i)
        stores.push_back(db.Open(kThreadsPerStore));
    bool isNew;
    auto buyer = stores[0]->SignIn("buyer", "B", true, 1, &isNew);
    ASSERT_TRUE(stores[0]->AddOrder({"O1", buyer.id, "coins_pack_1", "created", "", false, 1, 1}));
    ASSERT_TRUE(stores[0]->AddCode({"LIMITED", "{}", kLimit, 0, 0, 1}));

    std::atomic<int> granted{0}, first{0}, redeemed{0}, usedUp{0};
    std::vector<std::thread> threads;
    for (int s = 0; s < kStores; ++s) {
        for (int t = 0; t < kThreadsPerStore; ++t) {
            threads.emplace_back([&, s, t] {
                Store& store = *stores[s];
                // All 12 threads present the same token and order, so one must be told Granted and
                // the others must get a different status.
                auto result =
                    store.Grant({"T1", "O1", buyer.id, "coins_pack_1", "null", 2}, "GPA.1");
                if (result.status == GrantStatus::Granted) ++granted;
                if (result.firstForPlayer) ++first;
                for (int round = 0; round < 3; ++round) {
                    // The name is made from store, thread and round, so no player tries twice.
                    // AlreadyRedeemed can't occur, and the two counters have to account for all
                    // attempts.
                    std::string player = "p" + std::to_string(s) + "-" + std::to_string(t) + "-" +
                                         std::to_string(round);
                    auto redeem = store.Redeem("LIMITED", player, 10);
                    if (redeem.status == RedeemStatus::Redeemed) ++redeemed;
                    if (redeem.status == RedeemStatus::UsedUp) ++usedUp;
                }
            });
        }
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(granted.load(), 1);
    EXPECT_EQ(first.load(), 1);
    // The rows are counted too, since the answers alone could look right while the table held a
    // duplicate.
    EXPECT_EQ(Count(db, "grants"), "1");
    EXPECT_EQ(redeemed.load(), kLimit);
    EXPECT_EQ(usedUp.load(), kStores * kThreadsPerStore * 3 - kLimit);
    EXPECT_EQ(stores[1]->Codes()[0].uses, kLimit);
    EXPECT_EQ(Count(db, "redemptions"), std::to_string(kLimit));
}

TEST_P(StoreTest, TheSchemaIsMadeOnceAndADatabaseFromANewerServerIsRefused) {
    {
        auto store = db.Open();
        bool isNew;
        // The player is there to show that opening the database again keeps the data instead of
        // making the tables anew.
        store->SignIn("kept", "K", true, 1, &isNew);
    }
    auto reopened = db.Open();
    EXPECT_EQ(reopened->Players().size(), 1u);
    // The highest version and the number of rows are both 4, one row for each step. A new schema
    // step changes both numbers, here and in the SQLite test below.
    EXPECT_EQ(db.Query("SELECT MAX(version) FROM schema_version"), "4");
    EXPECT_EQ(Count(db, "schema_version"), "4") << "each step recorded once";
    reopened.reset();

    // Version 99 stands in for a schema this server does not know. Opening must fail with a
    // message that gives the version, not go on with tables it may misread.
    db.Query("INSERT INTO schema_version (version, applied_at) VALUES (99, 0)");
    std::string error;
    EXPECT_FALSE(OpenStore(db.Location(), 1, &error));
    EXPECT_NE(error.find("schema version 99"), std::string::npos) << error;
}

INSTANTIATE_FOR_EVERY_BACKEND(StoreTest);

// Databases made before the version table kept their version in PRAGMA user_version.
TEST(SqliteStore, ADatabaseOfTheFirstSchemaWithoutAVersionTableIsAdopted) {
    servertest::TestDatabase db(Backend::Sqlite);
    {
        // The database is made with the current schema and then cut back by hand to look like an
        // old one.
        auto store = db.Open();
        bool isNew;
        store->SignIn("old", "O", true, 1, &isNew);
    }
    db.Query("DROP TABLE schema_version");
    // A step after version 1 has to make this table again. If it were left in place, the count at
    // the end could not show that the step had run.
    db.Query("DROP TABLE flagged");
    db.Query("PRAGMA user_version=1");
    auto store = db.Open();
    // The player from before is still there, so the later steps ran on the existing tables.
    EXPECT_EQ(store->Players().size(), 1u);
    EXPECT_EQ(db.Query("SELECT MIN(version) FROM schema_version"), "1");
    EXPECT_EQ(db.Query("SELECT MAX(version) FROM schema_version"), "4")
        << "the steps after the adopted version run";
    EXPECT_EQ(Count(db, "flagged"), "0");

    db.Query("DROP TABLE schema_version");
    db.Query("PRAGMA user_version=7");
    std::string error;
    EXPECT_FALSE(OpenStore(db.Location(), 1, &error));
    EXPECT_NE(error.find("schema version 7"), std::string::npos) << error;
}
